// Printer streams sent over links: to a fake printer on 127.0.0.1 (what it receives is the
// file output, byte for byte), to a pseudo-terminal standing in for a serial printer (its
// speed and flow control set, the bytes whole), and every failure with its own exit code and
// line; `logoimg status` and --check-status against given answers; the refusals of bad
// destinations and options before anything is converted.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#include <winspool.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run_tool.h"
#include "scratch_folder.h"
#include "support/fake_printer.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

using std::string_literals::operator""s;

class PrinterLinksTest : public ScratchFolder {
 protected:
  void SetUp() override { WriteFileBytes("shop.bmp", SampleSource24(40, 30, 3)); }

  // What `run` writes to a file with `args` before DST.
  Bytes FileOutput(Subcommand run, const std::vector<std::string>& args) {
    const Outcome wrote = RunTool(run, With(args, {"out.bin"}));
    EXPECT_EQ(wrote.exit, 0) << wrote.err;
    return ReadFileBytes("out.bin").value_or(Bytes{});
  }
};

#if !defined(_WIN32)

// Each printer command and its arguments before DST, and the file it writes to compare with.
struct Sender {
  const char* label;
  Subcommand run;
  std::vector<std::string> args;
};

const std::vector<Sender>& Senders() {
  static const std::vector<Sender> table = {
      {"logo --printer escpos-raster", logoimg::RunLogo,
       {"--width", "40", "--printer", "escpos-raster", "shop.bmp"}},
      {"encode --printer zpl", logoimg::RunEncode,
       {"--printer", "zpl", "--second-color", "none", "shop.bmp"}},
      {"logo --printer star-line", logoimg::RunLogo,
       {"--width", "40", "--printer", "star-line", "shop.bmp"}},
      {"nv-print", logoimg::RunNvPrint, {"--key", "L2"}},
      {"zpl-print", logoimg::RunZplPrint, {"--graphic-name", "LOGO"}},
      {"nv-delete --all", logoimg::RunNvDelete, {"--all"}},
      {"logo on 58 mm paper, centred, cut", logoimg::RunLogo,
       {"--paper", "58mm", "--width", "40", "--init", "--align", "center", "--cut", "--printer",
        "escpos-raster", "shop.bmp"}},
  };
  return table;
}

const Bytes kReady = {0x16, 0x12, 0x12, 0x12};

FakePrinterPlan Answering(Bytes answers) {
  FakePrinterPlan plan;
  plan.statusAnswers = std::move(answers);
  return plan;
}
FakePrinterPlan ClosingAfter(size_t bytes) {
  FakePrinterPlan plan;
  plan.closeAfter = bytes;
  return plan;
}
FakePrinterPlan NeverAccepting() {
  FakePrinterPlan plan;
  plan.neverAccept = true;
  return plan;
}

TEST_F(PrinterLinksTest, EveryPrinterCommandSendsItsFileOutputOverTcp) {
  for (const Sender& sender : Senders()) {
    SCOPED_TRACE(sender.label);
    const Bytes expected = FileOutput(sender.run, sender.args);
    FakePrinter printer;
    const Outcome run = RunTool(sender.run, With(sender.args, {printer.Url()}));
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(printer.Received(), expected);
  }
}

// A host name resolves too, and the port may be left out (9100; not listened at here, so it
// is only parsed) or given in brackets after an IPv6 address.
TEST_F(PrinterLinksTest, HostNamesAndAddressesConnect) {
  const Bytes expected = FileOutput(Senders()[3].run, Senders()[3].args);
  FakePrinter printer;
  const Outcome run = RunTool(logoimg::RunNvPrint,
                              {"--key", "L2", "tcp://localhost:" + std::to_string(printer.port())});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(printer.Received(), expected);
}

struct LinkFailure {
  const char* label;
  FakePrinterPlan plan;
  std::vector<std::string> options;
  int exit;
  const char* says;
};

// The stream a failure is made with: big enough that a printer closing early cannot have
// taken it whole before it closes.
const std::vector<std::string> kBigStream = {"--width", "576", "--height", "900", "--printer",
                                             "escpos-raster", "shop.bmp"};

TEST_F(PrinterLinksTest, EachFailureOfATcpLinkHasItsExitCodeAndLine) {
  const std::vector<LinkFailure> failures = {
      {"nothing listens", {}, {}, 61, "refused the connection: nothing listens at port"},
      {"the connection is never accepted", NeverAccepting(), {"--timeout", "0.5"}, 63,
       "did not accept a connection within 0.5 s (--timeout SECONDS waits longer)"},
      {"the printer closes after 100 bytes", ClosingAfter(100), {}, 64,
       "part of the stream may have reached the printer"},
      {"--check-status, and the printer is silent", {}, {"--check-status", "--timeout", "0.5"},
       63, "did not answer the status request DLE EOT 1 within 0.5 s"},
      {"--check-status, and the cover is open", Answering({0x16, 0x16, 0x12, 0x12}),
       {"--check-status"}, 68, "cannot print now (cover open); nothing was sent"},
      {"--check-status, and the answer is no status", Answering({0x41, 0x12, 0x12, 0x12}),
       {"--check-status"}, 69, "answered DLE EOT 1 with 0x41, which is no ESC/POS status byte"},
  };
  for (const LinkFailure& failure : failures) {
    SCOPED_TRACE(failure.label);
    std::optional<FakePrinter> printer;
    std::string url = "tcp://127.0.0.1:" + std::to_string(ClosedPort());
    if (failure.exit != 61) {
      printer.emplace(failure.plan);
      url = printer->Url();
    }
    const Outcome run = RunTool(logoimg::RunLogo, With(With(failure.options, kBigStream), {url}));
    EXPECT_EQ(run.exit, failure.exit) << run.err;
    EXPECT_NE(run.err.find(failure.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (printer && !failure.plan.statusAnswers.empty()) {
      // Only the first request, or the four, reached the printer: no stream.
      EXPECT_LE(printer->Received().size(), 12u);
    }
  }
}

TEST_F(PrinterLinksTest, AHostThatDoesNotResolveIsSaidSo) {
  // The .invalid domain never resolves.
  const Outcome run = RunTool(logoimg::RunNvPrint, {"tcp://printer.invalid"});
  EXPECT_EQ(run.exit, 60) << run.err;
  EXPECT_NE(run.err.find("the host name 'printer.invalid' does not resolve"), std::string::npos)
      << run.err;
}

TEST_F(PrinterLinksTest, CheckStatusAsksFirstAndThenSendsTheStream) {
  const Bytes stream = FileOutput(Senders()[0].run, Senders()[0].args);
  FakePrinter printer(Answering({0x16, 0x12, 0x12, 0x1E}));  // paper near end
  const Outcome run =
      RunTool(logoimg::RunLogo, With(Senders()[0].args, {"--check-status", printer.Url()}));
  EXPECT_EQ(run.exit, 0) << run.err;
  Bytes expected = {0x10, 0x04, 1, 0x10, 0x04, 2, 0x10, 0x04, 3, 0x10, 0x04, 4};
  expected.insert(expected.end(), stream.begin(), stream.end());
  EXPECT_EQ(printer.Received(), expected);
}

TEST_F(PrinterLinksTest, StatusSaysHowThePrinterIsInWords) {
  struct Case {
    Bytes answers;
    int exit;
    std::string words;
  };
  const std::vector<Case> cases = {
      {kReady, 0,
       "printer: online\ncover: closed\npaper: present\nerrors: none\ncan print: yes\n"
       "answers (DLE EOT 1 to 4): 0x16 0x12 0x12 0x12\n"},
      {{0x1E, 0x16, 0x12, 0x72}, 68,
       "printer: offline\ncover: open\npaper: out\nerrors: none\ncan print: no\n"
       "answers (DLE EOT 1 to 4): 0x1E 0x16 0x12 0x72\n"},
      {{0x16, 0x52, 0x3A, 0x1E}, 68,
       "printer: online\ncover: closed\npaper: near end\nerrors: autocutter error, "
       "unrecoverable error\ncan print: no\nanswers (DLE EOT 1 to 4): 0x16 0x52 0x3A 0x1E\n"},
  };
  for (const Case& c : cases) {
    FakePrinter printer(Answering(c.answers));
    const Outcome run = RunTool(logoimg::RunStatus, {printer.Url()});
    EXPECT_EQ(run.exit, c.exit) << run.err;
    EXPECT_EQ(run.out, c.words);
  }
}

TEST_F(PrinterLinksTest, BadDestinationsAndLinkOptionsAreRefusedBeforeAnythingIsSent) {
  struct Case {
    std::vector<std::string> args;  // after the stream's own
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"tcp://printer:0"}, "the port '0' of 'tcp://printer:0' is not a number from 1 to 65535"},
      {{"tcp://printer:70000"}, "is not a number from 1 to 65535"},
      {{"tcp://printer:"}, "the port is missing"},
      {{"tcp://"}, "the host is missing"},
      {{"tcp://a b"}, "a host is a name of letters, digits"},
      {{"tcp://$(reboot)"}, "a host is a name of letters, digits"},
      {{"tcp://[::1"}, "is no tcp://HOST[:PORT]"},
      {{"tcp://[zz]:9100"}, "is no IPv6 address"},
      {{"printer:Receipt"}, "is a Windows print queue"},
      {{"--timeout", "soon", "tcp://printer"}, "--timeout must be a number of seconds"},
      {{"--timeout", "0", "tcp://printer"}, "--timeout must be a number of seconds"},
      {{"--baud", "0", "line"}, "--baud must be a whole number of baud from 1 to 4000000"},
      {{"--baud", "9600", "tcp://printer"}, "--baud is for a serial line"},
      {{"--flow", "rts", "tcp://printer"}, "--flow must be none, rtscts or xonxoff"},
      {{"--flow", "rtscts", "out.bin"}, "--flow is for a serial line"},
      {{"--check-status", "out.bin"}, "--check-status asks the printer, which needs tcp://HOST"},
      {{"--check-status", "-"}, "--check-status asks the printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Outcome run = RunTool(logoimg::RunEncode,
                                With({"--printer", "escpos-raster", "shop.bmp"}, c.args));
    EXPECT_EQ(run.exit, 2) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists("out.bin"));
    EXPECT_FALSE(std::filesystem::exists("line"));
  }
  // Streams of other languages are not asked in ESC/POS, and a bitmap goes to no printer.
  EXPECT_EQ(RunTool(logoimg::RunEncode,
                    {"--printer", "zpl", "--check-status", "shop.bmp", "tcp://printer"})
                .exit,
            2);
  EXPECT_EQ(RunTool(logoimg::RunZplPrint, {"--check-status", "tcp://printer"}).exit, 2);
  const Outcome bitmap = RunTool(logoimg::RunLogo, {"shop.bmp", "tcp://printer"});
  EXPECT_EQ(bitmap.exit, 2);
  EXPECT_NE(bitmap.err.find("a bitmap goes to a file: --printer FORMAT"), std::string::npos);
  EXPECT_EQ(RunTool(logoimg::RunLogo, {"--timeout", "3", "shop.bmp", "out.bmp"}).exit, 2);
  EXPECT_EQ(RunTool(logoimg::RunStatus, {"shop.bmp"}).exit, 2);
}

// A pseudo-terminal stands in for the serial printer: its other end reads what arrives and
// answers status requests, on a thread of its own, as a printer works beside the sender.
class SerialPrinter {
 public:
  // A printer that `reads` takes what arrives; one that does not holds the line.
  explicit SerialPrinter(Bytes answers = {}, bool reads = true) : answers_(std::move(answers)) {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    name_ = name;
    if (reads) thread_ = std::thread([this] { Serve(); });
  }
  ~SerialPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  const std::string& name() const { return name_; }
  // Bytes the printer sends unasked.
  void Say(const Bytes& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
  // What arrived, once `size` bytes have or a generous limit has passed.
  Bytes Received(size_t size) {
    for (int i = 0; i < 3000 && Size() < size; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  termios Settings() const {
    termios mode{};
    ::tcgetattr(slave_, &mode);
    return mode;
  }

 private:
  size_t Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
  }
  void Serve() {
    size_t asked = 0;
    while (!stop_) {
      pollfd entry{master_, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0) continue;
      uint8_t buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.insert(received_.end(), buffer, buffer + n);
      for (; asked + 3 <= received_.size(); ++asked) {
        const uint8_t k = received_[asked + 2];
        if (received_[asked] == 0x10 && received_[asked + 1] == 0x04 && k >= 1 && k <= 4 &&
            answers_.size() >= k) {
          (void)!::write(master_, &answers_[k - 1], 1);
        }
      }
    }
  }

  Bytes answers_;
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
  std::thread thread_;
  std::mutex mutex_;
  Bytes received_;
  std::atomic<bool> stop_{false};
};

TEST_F(PrinterLinksTest, ASerialLineGetsTheWholeStreamAtItsSpeedAndFlowControl) {
  struct Case {
    std::vector<std::string> options;
    speed_t speed;  // 0: as the line was
    tcflag_t cflag, iflag;
  };
  const std::vector<Case> cases = {
      {{}, 0, 0, 0},
      {{"--baud", "19200", "--flow", "rtscts"}, B19200, CRTSCTS, 0},
      {{"--baud", "115200", "--flow", "xonxoff"}, B115200, 0, IXON | IXOFF},
      {{"--baud", "9600", "--flow", "none"}, B9600, 0, 0},
  };
  // The line mode stream holds line feeds and carriage returns, which a line in text mode
  // would change: they arrive as they are.
  const Sender& sender = Senders()[2];
  const Bytes expected = FileOutput(sender.run, sender.args);
  ASSERT_NE(std::find(expected.begin(), expected.end(), '\n'), expected.end());
  ASSERT_NE(std::find(expected.begin(), expected.end(), '\r'), expected.end());
  for (const Case& c : cases) {
    SerialPrinter line;
    ASSERT_FALSE(line.name().empty());
    SCOPED_TRACE(line.name());
    const speed_t before = ::cfgetospeed(&static_cast<const termios&>(line.Settings()));
    const Outcome run =
        RunTool(sender.run, With(With(sender.args, c.options), {line.name()}));
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(line.Received(expected.size()), expected);
    const termios mode = line.Settings();
    EXPECT_EQ(::cfgetospeed(&mode), c.speed != 0 ? c.speed : before);
    EXPECT_EQ(mode.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), CS8 | c.cflag);
    EXPECT_EQ(mode.c_iflag & (IXON | IXOFF), c.iflag);
    EXPECT_EQ(mode.c_oflag & OPOST, 0u);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);
  }
}

TEST_F(PrinterLinksTest, ASerialPrinterIsAskedForItsStatus) {
  SerialPrinter line({0x16, 0x12, 0x12, 0x12});
  // What a printer sent before it was asked is not taken for an answer.
  line.Say({0x00, 0x41});
  const Outcome run = RunTool(logoimg::RunStatus, {"--baud", "38400", line.name()});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_NE(run.out.find("can print: yes\n"), std::string::npos);

  SerialPrinter silent;
  const Outcome none = RunTool(logoimg::RunStatus, {"--timeout", "0.3", silent.name()});
  EXPECT_EQ(none.exit, 63) << none.err;
  EXPECT_NE(none.err.find("the serial line " + silent.name() + " did not answer"),
            std::string::npos)
      << none.err;
}

TEST_F(PrinterLinksTest, ASerialPrinterThatHoldsTheLineTimesOut) {
  SerialPrinter held({}, false);
  const Outcome run = RunTool(logoimg::RunLogo, With({"--timeout", "0.5"}, With(kBigStream, {
                                                    "--height", "3000", held.name()})));
  EXPECT_EQ(run.exit, 63) << run.err;
  EXPECT_NE(run.err.find("did not take the stream within 0.5 s"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("part of the stream may have reached the printer"), std::string::npos);
}

TEST_F(PrinterLinksTest, ASerialLineRefusesWhatItCannotDo) {
  SerialPrinter line;
  const Outcome speed = RunTool(logoimg::RunNvPrint, {"--baud", "12345", line.name()});
  EXPECT_EQ(speed.exit, 66) << speed.err;
  EXPECT_NE(speed.err.find("sets no speed of 12345 baud"), std::string::npos) << speed.err;

  // --baud makes any path a serial line; one that is none is refused, and nothing is made.
  const Outcome missing = RunTool(logoimg::RunNvPrint, {"--baud", "9600", "ttyNone"});
  EXPECT_EQ(missing.exit, 65) << missing.err;
  EXPECT_NE(missing.err.find("cannot open the serial line ttyNone"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("ttyNone"));
  WriteFileBytes("plain.txt", {'a'});
  const Outcome file = RunTool(logoimg::RunNvPrint, {"--baud", "9600", "plain.txt"});
  EXPECT_EQ(file.exit, 66) << file.err;
  EXPECT_NE(file.err.find("it is no serial line"), std::string::npos) << file.err;
  EXPECT_EQ(ReadFileBytes("plain.txt"), Bytes{'a'});
}

#endif  // !_WIN32

// Windows names its links: COMn, printer:NAME. Names that do not exist are said so (the
// spooler's answer is shown, as a system without queues answers in its own way).
TEST_F(PrinterLinksTest, AMissingSerialLineOrPrintQueueIsSaidSo) {
#if defined(_WIN32)
  const Outcome line = RunTool(logoimg::RunNvPrint, {"COM97"});
  EXPECT_EQ(line.exit, 65) << line.err;
  EXPECT_NE(line.err.find("cannot open the serial line COM97"), std::string::npos) << line.err;
  const Outcome device = RunTool(logoimg::RunNvPrint, {"--baud", "9600", "\\\\.\\COM98"});
  EXPECT_EQ(device.exit, 65) << device.err;
  const Outcome queue = RunTool(logoimg::RunNvPrint, {"printer:No Such Queue"});
  EXPECT_EQ(queue.exit, 65) << queue.err;
  EXPECT_NE(queue.err.find("cannot open the print queue 'No Such Queue'"), std::string::npos)
      << queue.err;
  std::printf("the spooler: %s", queue.err.c_str());
#else
  const Outcome queue = RunTool(logoimg::RunNvPrint, {"printer:Receipt"});
  EXPECT_EQ(queue.exit, 2) << queue.err;
#endif
  EXPECT_FALSE(std::filesystem::exists("COM97"));
  // Nothing listens at port 1 of the loopback interface.
  const Outcome refused = RunTool(logoimg::RunNvPrint, {"tcp://127.0.0.1:1"});
  EXPECT_EQ(refused.exit, 61) << refused.err;
}

#if defined(_WIN32)
// Wine's spooler hands a queue's raw documents to a port that is a Unix path: a queue added
// there for the test shows the stream leaving by printer:NAME as it is. On Windows itself no
// queue is added to the machine, and the test is skipped.
TEST_F(PrinterLinksTest, UnderWineAQueueTakesTheStreamAsItIs) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto unixName =
      reinterpret_cast<UnixName>(reinterpret_cast<void*>(
          GetProcAddress(kernel, "wine_get_unix_file_name")));
  if (unixName == nullptr) GTEST_SKIP() << "not under Wine";
  const std::wstring file = std::filesystem::absolute("queue.bin").wstring();
  char* port = unixName(file.c_str());
  ASSERT_NE(port, nullptr);
  const std::wstring portName(port, port + std::strlen(port));
  HeapFree(GetProcessHeap(), 0, port);

  wchar_t driverName[] = L"Wine PostScript Driver";
  wchar_t driverFile[] = L"wineps.drv";
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = driverName;
  driver.pDriverPath = driver.pDataFile = driver.pConfigFile = driverFile;
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&driver),
                                  APD_COPY_NEW_FILES));
  wchar_t queueName[] = L"DEDOVEZIR Test Queue";
  wchar_t processor[] = L"WinPrint";
  wchar_t raw[] = L"RAW";
  std::wstring portText = portName;
  PRINTER_INFO_2W info{};
  info.pPrinterName = queueName;
  info.pPortName = portText.data();
  info.pDriverName = driverName;
  info.pPrintProcessor = processor;
  info.pDatatype = raw;
  const HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();

  const Bytes expected = FileOutput(logoimg::RunLogo,
                                    {"--width", "40", "--printer", "escpos-raster", "shop.bmp"});
  const Outcome run = RunTool(logoimg::RunLogo, {"--width", "40", "--printer", "escpos-raster",
                                                 "shop.bmp", "printer:DEDOVEZIR Test Queue"});
  EXPECT_EQ(run.exit, 0) << run.err;
  std::optional<Bytes> received;
  for (int i = 0; i < 300 && (!received || received->size() < expected.size()); ++i) {
    Sleep(10);
    received = ReadFileBytes("queue.bin");
  }
  EXPECT_EQ(received, expected);
  DeletePrinter(added);
  ClosePrinter(added);
}
#endif

}  // namespace
}  // namespace dedovezir::test
