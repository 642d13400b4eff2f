// Standard output as it is: binary output is not written to a terminal unless --force (text,
// as a ZPL label, is), and a standard output that cannot take the bytes is status 51.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_folder.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

// Runs a command with standard output on `fd`; standard error is captured.
Outcome RunWithStandardOutput(int fd, Subcommand command, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(fd, STDOUT_FILENO);
  testing::internal::CaptureStderr();
  Outcome run;
  run.exit = command(static_cast<int>(argv.size()), argv.data());
  // What a failed write left in the buffer goes nowhere.
  ::__fpurge(stdout);
  std::clearerr(stdout);
  run.err = testing::internal::GetCapturedStderr();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return run;
}

// A pseudo-terminal in raw mode (bytes pass unchanged): the terminal end and the end that
// shows what reached it.
struct Terminal {
  int shown = -1;
  int terminal = -1;
  Terminal() {
    shown = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (shown < 0 || ::grantpt(shown) != 0 || ::unlockpt(shown) != 0) return;
    const char* name = ::ptsname(shown);
    if (name != nullptr) terminal = ::open(name, O_RDWR | O_NOCTTY);
    termios mode{};
    if (terminal >= 0 && ::tcgetattr(terminal, &mode) == 0) {
      ::cfmakeraw(&mode);
      ::tcsetattr(terminal, TCSANOW, &mode);
    }
    ::fcntl(shown, F_SETFL, O_NONBLOCK);
  }
  ~Terminal() {
    if (terminal >= 0) ::close(terminal);
    if (shown >= 0) ::close(shown);
  }
  std::string Shown() const {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(shown, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
  }
};

class StandardOutputTest : public ScratchFolder {
 protected:
  void SetUp() override { WriteFileBytes("shop.bmp", SampleSource24(12, 9, 0)); }
  std::string FileOutput(Subcommand command, std::vector<std::string> args) {
    args.push_back("file.out");
    std::filesystem::remove("file.out");
    EXPECT_EQ(RunTool(command, args).exit, 0);
    const Bytes bytes = *ReadFileBytes("file.out");
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(StandardOutputTest, BinaryOutputIsNotWrittenToATerminalUnlessForced) {
  const Terminal tty;
  if (tty.terminal < 0) GTEST_SKIP() << "no pseudo-terminal here";
  const std::string refusal =
      " is binary; redirect it to a file or a device, or --force writes it to the terminal";
  const struct {
    Subcommand run;
    std::vector<std::string> args;
    int exit;
    std::string err;
    bool shown;  // the output reaches the terminal
  } cases[] = {
      {logoimg::RunLogo, {"shop.bmp", "-"}, 2,
       "logoimg logo: standard output is a terminal, and a bitmap" + refusal +
           " (try 'logoimg logo --help')\n",
       false},
      {logoimg::RunNvPrint, {}, 2,
       "logoimg nv-print: standard output is a terminal, and this printer stream" + refusal +
           " (try 'logoimg nv-print --help')\n",
       false},
      {logoimg::RunLogo, {"--force", "shop.bmp", "-"}, 0, "", true},
      {logoimg::RunLogo, {"--printer", "zpl", "shop.bmp", "-"}, 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunWithStandardOutput(tty.terminal, c.run, c.args);
    EXPECT_EQ(run.exit, c.exit);
    EXPECT_EQ(run.err, c.err);
    std::vector<std::string> toFile = c.args;
    if (!toFile.empty()) toFile.pop_back();
    const std::string shown = tty.Shown();
    if (c.shown) {
      EXPECT_EQ(shown, FileOutput(c.run, toFile));
    } else {
      EXPECT_EQ(shown, "");
    }
  }
}

TEST_F(StandardOutputTest, AFailedWriteIsStatus51) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  const Outcome run = RunWithStandardOutput(full, logoimg::RunLogo, {"shop.bmp", "-"});
  ::close(full);
  EXPECT_EQ(run, (Outcome{51, "",
                          "logoimg: cannot write to standard output (part of the output may "
                          "have reached it) (LOGOIMG_ERR_CREATE, 51)\n"}));
}

}  // namespace
}  // namespace dedovezir::test

#endif  // !_WIN32
