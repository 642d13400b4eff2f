// A Windows print queue in raw mode: the stream is one document of datatype "RAW", which the
// spooler hands to the printer's port as it is. A document that is not finished (a failed
// write) is aborted, so that no half stream prints.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>

#include "platform/link_words_win32.h"
#include "platform/printer_link.h"
#include "platform/utf16.h"

namespace dedovezir::platform {

namespace {

class PrintQueue final : public ByteLink {
 public:
  explicit PrintQueue(HANDLE printer) : printer_(printer) {}
  PrintQueue(const PrintQueue&) = delete;
  PrintQueue& operator=(const PrintQueue&) = delete;
  ~PrintQueue() override {
    if (inDocument_) AbortPrinter(printer_);
    ClosePrinter(printer_);
  }

  bool Start(LinkError& error) {
    wchar_t document[] = L"logoimg";
    wchar_t datatype[] = L"RAW";
    DOC_INFO_1W info{document, nullptr, datatype};
    if (StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info)) == 0) {
      error = {LinkFault::kFailed, SystemWords(GetLastError())};
      return false;
    }
    inDocument_ = true;
    if (!StartPagePrinter(printer_)) {
      error = {LinkFault::kFailed, SystemWords(GetLastError())};
      return false;
    }
    return true;
  }

  // The spooler takes the bytes into its file; it has no time limit to keep.
  bool Write(std::span<const uint8_t> bytes, Deadline, LinkError& error) override {
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD written = 0;
      const DWORD size = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
      if (!WritePrinter(printer_, const_cast<uint8_t*>(bytes.data() + done), size, &written) ||
          written == 0) {
        error = {LinkFault::kFailed, SystemWords(GetLastError())};
        return false;
      }
      done += written;
    }
    return true;
  }

  int64_t Read(uint8_t*, size_t, Deadline, LinkError& error) override {
    error = {LinkFault::kFailed, "a print queue does not answer"};
    return -1;
  }

  bool Finish(Deadline, LinkError& error) override {
    const bool ended = EndPagePrinter(printer_) && EndDocPrinter(printer_);
    if (!ended) {
      error = {LinkFault::kFailed, SystemWords(GetLastError())};
      return false;
    }
    inDocument_ = false;
    return true;
  }

  bool TwoWay() const override { return false; }

 private:
  HANDLE printer_;
  bool inDocument_ = false;
};

}  // namespace

std::unique_ptr<ByteLink> OpenPrintQueue(const std::string& name, LinkError& error) {
  std::wstring queue = Utf8ToUtf16<wchar_t>(name);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(queue.data(), &printer, nullptr)) {
    const DWORD code = GetLastError();
    error = {code == ERROR_INVALID_PRINTER_NAME ? LinkFault::kNoSuchLine : LinkFault::kFailed,
             code == ERROR_INVALID_PRINTER_NAME ? "there is no print queue of that name"
                                                : SystemWords(code)};
    return nullptr;
  }
  auto link = std::make_unique<PrintQueue>(printer);
  if (!link->Start(error)) return nullptr;
  return link;
}

}  // namespace dedovezir::platform
