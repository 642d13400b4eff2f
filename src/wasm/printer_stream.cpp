// The printer encoder for the JavaScript module (dedovezir.mjs): a bitmap file in the in-memory
// file system to a printer command stream, as `logoimg encode` makes it, and the command that
// prints a stored logo. The stream is written to a destination file, as the exports write
// theirs, so that the module reads every result back the same way.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "bitmap/loader.h"
#include "bitmap/whole_file.h"
#include "printer/dot_planes.h"
#include "printer/printer_encoder.h"

namespace {

using dedovezir::Status;
namespace printer = dedovezir::printer;

// Results beyond the library's statuses: arguments that the module reports as TypeErrors.
constexpr int32_t kUnknownFormat = -1;
constexpr int32_t kBadKey = -2;
constexpr int32_t kKeyWithoutNv = -3;
// The picture does not fit the format (too wide, too tall, two colours for one): the
// parameters are refused, and the message says what to change.
constexpr int32_t kRefused = static_cast<int32_t>(Status::ParamError);

int32_t Code(Status status) { return static_cast<int32_t>(status); }

void CopyMessage(const std::string& text, char* message, uint32_t capacity) {
  if (message == nullptr || capacity == 0) return;
  const size_t length = std::min<size_t>(text.size(), capacity - 1);
  std::memcpy(message, text.data(), length);
  message[length] = '\0';
}

// The stream or the refusal, written out: a status for the module.
int32_t WriteEncoded(const printer::Encoded& encoded, const char16_t* destination, char* message,
                     uint32_t capacity) {
  if (!encoded) {
    CopyMessage(encoded.message, message, capacity);
    return encoded.refusal == printer::Refusal::kMemory ? Code(Status::MemoryError) : kRefused;
  }
  // Encode refuses streams of 4 GiB or more.
  return Code(dedovezir::WriteWholeFile(destination, static_cast<uint32_t>(encoded.bytes.size()),
                                        encoded.bytes.data()));
}

int32_t Encode(const char16_t* source, const char* formatName, const char* keyText,
               bool useSecondColor, uint32_t secondColor, const char16_t* destination,
               char* message, uint32_t capacity) {
  const printer::Format format = printer::FindFormat(formatName);
  if (!format) return kUnknownFormat;
  printer::EncodeOptions options;
  options.format = format;
  if (keyText != nullptr) {
    if (!format->takesKey) return kKeyWithoutNv;
    const std::optional<printer::NvKey> key = printer::ParseNvKey(keyText);
    if (!key) return kBadKey;
    options.key = *key;
  }
  const std::optional<uint32_t> second =
      useSecondColor ? std::optional<uint32_t>(secondColor) : std::nullopt;

  // The colour table decides too: a two-colour logo stays two-colour where no pixel has its
  // second colour.
  bool tableHolds = false;
  if (second) {
    dedovezir::platform::OwnedBlock file;
    if (const Status status = dedovezir::ReadWholeFile(source).TakeLocked(file);
        status != Status::Success) {
      return Code(status);
    }
    tableHolds = printer::ColorTableIsTwoColor({file.data(), file.size()}, *second);
  }
  dedovezir::platform::OwnedBlock image;
  if (const Status status = dedovezir::LoadRgb24Image(source).TakeLocked(image);
      status != Status::Success) {
    return Code(status);
  }
  const printer::Planes planes =
      printer::PlanesFromRgb24({image.data(), image.size()}, second, tableHolds);
  image.Reset();
  if (!planes) {
    CopyMessage(planes.error, message, capacity);
    return Code(Status::MemoryError);
  }
  return WriteEncoded(printer::Encode(planes.planes.View(), options), destination, message,
                      capacity);
}

}  // namespace

extern "C" {

// The printer stream of the bitmap `source` in the format named `formatName`; `keyText` the
// key of a stored logo (escpos-nv only) or null for the default; with `useSecondColor`,
// pixels of `secondColor` (0x00BBGGRR) print in the second plane. Returns 0 with the stream
// in `destination`, a library status, or a negative code for an argument.
__attribute__((used)) int32_t DedovezirEncode(const char16_t* source, const char* formatName,
                                              const char* keyText, int32_t useSecondColor,
                                              uint32_t secondColor,
                                              const char16_t* destination, char* message,
                                              uint32_t capacity) {
  try {
    return Encode(source, formatName, keyText, useSecondColor != 0, secondColor, destination,
                  message, capacity);
  } catch (const std::bad_alloc&) {
    CopyMessage("not enough memory for the printer stream", message, capacity);
    return Code(Status::MemoryError);
  }
}

// The command that prints the logo stored under `keyText`, into `destination`.
__attribute__((used)) int32_t DedovezirNvPrint(const char* keyText, const char16_t* destination,
                                               char* message, uint32_t capacity) {
  const std::optional<printer::NvKey> key = printer::ParseNvKey(keyText);
  if (!key) return kBadKey;
  try {
    return WriteEncoded(printer::NvPrintCommand(*key), destination, message, capacity);
  } catch (const std::bad_alloc&) {
    CopyMessage("not enough memory for the printer stream", message, capacity);
    return Code(Status::MemoryError);
  }
}

}  // extern "C"
