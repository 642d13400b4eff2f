// Where logoimg writes: a file is replaced, a symbolic link stays a link to the file that is
// replaced, a FIFO and a device are written in place and stay what they are (a FIFO's reader
// gets the whole stream), a directory is refused (51); standard input is a source and '-' is
// standard output for every output.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "opaque_png.h"
#include "run_tool.h"
#include "scratch_folder.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;

const std::vector<std::string> kStream = {"--width", "24", "--printer", "escpos-raster"};

class DestinationsTest : public ScratchFolder {
 protected:
  void SetUp() override {
    WriteFileBytes("shop.bmp", SampleSource24(12, 9, 0));
    ASSERT_EQ(RunTool(logoimg::RunLogo, With(kStream, {"shop.bmp", "reference.bin"})).exit, 0);
    reference_ = *ReadFileBytes("reference.bin");
    fs::remove("reference.bin");
  }
  Bytes reference_;
};

#if !defined(_WIN32)

enum class Left { kFile, kLink, kFifo, kCharDevice, kDirectory };

bool Is(Left left, const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  switch (left) {
    case Left::kFile: return S_ISREG(info.st_mode);
    case Left::kLink: return S_ISLNK(info.st_mode);
    case Left::kFifo: return S_ISFIFO(info.st_mode);
    case Left::kCharDevice: return S_ISCHR(info.st_mode);
    case Left::kDirectory: return S_ISDIR(info.st_mode);
  }
  return false;
}

// A child process that reads `fifo` to its end into `into`.
pid_t StartReader(const std::string& fifo, const std::string& into) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(fifo.c_str(), O_RDONLY);
    const int out = ::open(into.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char buffer[4096];
    for (ssize_t n; in >= 0 && (n = ::read(in, buffer, sizeof buffer)) > 0;) {
      if (::write(out, buffer, static_cast<size_t>(n)) != n) ::_exit(1);
    }
    ::_exit(in >= 0 && out >= 0 ? 0 : 1);
  }
  return child;
}

// Waits for the reader; a reader still waiting for a writer is let go first.
void StopReader(pid_t child, const std::string& fifo) {
  const int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (release >= 0) ::close(release);
  int status = 0;
  ::waitpid(child, &status, 0);
}

struct Destination {
  const char* label;
  // Makes the destination in the folder and gives its path; nothing when this system cannot.
  std::function<std::optional<std::string>()> make;
  int exit;
  Left left;                       // what the path is afterwards
  std::optional<std::string> holds;  // the file whose content is then the stream, if any
  bool fifoReader = false;
};

const std::vector<Destination>& Destinations() {
  static const std::vector<Destination> table = {
      {"a new file", [] { return std::string("new.bin"); }, 0, Left::kFile, "new.bin"},
      {"a file of text",
       [] {
         WriteFileBytes("old.txt", {'o', 'l', 'd'});
         return std::string("old.txt");
       },
       0, Left::kFile, "old.txt"},
      {"a link to a file",
       [] {
         WriteFileBytes("target.bin", {'o', 'l', 'd'});
         fs::create_symlink("target.bin", "link.bin");
         return std::string("link.bin");
       },
       0, Left::kLink, "target.bin"},
      {"a link to a picture",
       [] {
         fs::create_symlink("shop.bmp", "picture-link.bmp");
         return std::string("picture-link.bmp");
       },
       2, Left::kLink, std::nullopt},
      {"a FIFO with a reader",
       []() -> std::optional<std::string> {
         if (::mkfifo("pipe", 0600) != 0) return std::nullopt;
         return std::string("pipe");
       },
       0, Left::kFifo, "read.bin", true},
      {"/dev/null", [] { return std::string("/dev/null"); }, 0, Left::kCharDevice, std::nullopt},
      {"a device made here",
       []() -> std::optional<std::string> {
         // The null device (1, 3), where this process may make one and open it.
         if (::geteuid() != 0 || ::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0) {
           return std::nullopt;
         }
         const int fd = ::open("null", O_WRONLY);
         if (fd < 0) return std::nullopt;  // a file system mounted without devices
         ::close(fd);
         return std::string("null");
       },
       0, Left::kCharDevice, std::nullopt},
      {"a directory",
       [] {
         fs::create_directory("folder");
         return std::string("folder");
       },
       51, Left::kDirectory, std::nullopt},
      {"/dev/full",
       []() -> std::optional<std::string> {
         if (!fs::exists("/dev/full")) return std::nullopt;
         return std::string("/dev/full");
       },
       51, Left::kCharDevice, std::nullopt},
  };
  return table;
}

TEST_F(DestinationsTest, EachDestinationIsWrittenOrRefusedAndStaysWhatItWas) {
  for (const Destination& d : Destinations()) {
    SCOPED_TRACE(d.label);
    const std::optional<std::string> path = d.make();
    if (!path) {
      std::printf("skipped: %s (not on this system, or not as this user)\n", d.label);
      continue;
    }
    const pid_t reader = d.fifoReader ? StartReader(*path, "read.bin") : 0;
    const Outcome run = RunTool(logoimg::RunLogo, With(kStream, {"shop.bmp", *path}));
    if (d.fifoReader) StopReader(reader, *path);
    EXPECT_EQ(run.exit, d.exit) << run.err;
    EXPECT_TRUE(Is(d.left, *path));
    if (d.holds) {
      EXPECT_EQ(ReadFileBytes(*d.holds), reference_);
    }
    if (d.left == Left::kDirectory) {
      EXPECT_TRUE(fs::is_empty(*path));
    }
  }
  EXPECT_EQ(ReadFileBytes("shop.bmp"), SampleSource24(12, 9, 0));
}

// Standard input as SRC, from a pipe and from a file; a file on standard input is the source
// itself for the guard too.
TEST_F(DestinationsTest, StandardInputIsASource) {
  ASSERT_EQ(RunTool(logoimg::RunLogo, {"shop.bmp", "reference.bmp"}).exit, 0);
  const int saved = ::dup(STDIN_FILENO);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const Bytes picture = SampleSource24(12, 9, 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(ends[0]);
    (void)!::write(ends[1], picture.data(), picture.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  ::dup2(ends[0], STDIN_FILENO);
  ::close(ends[0]);
  const Outcome piped = RunTool(logoimg::RunLogo, {"-", "piped.bmp"});
  ::waitpid(writer, nullptr, 0);

  const int file = ::open("shop.bmp", O_RDONLY);
  ::dup2(file, STDIN_FILENO);
  ::close(file);
  const Outcome overItself = RunTool(logoimg::RunLogo, {"-", "shop.bmp"});
  ::lseek(STDIN_FILENO, 0, SEEK_SET);
  const Outcome edited = RunTool(logoimg::RunBrightness, {"-", "shop.bmp"});
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);

  EXPECT_EQ(piped, (Outcome{0, "", ""}));
  EXPECT_EQ(ReadFileBytes("piped.bmp"), ReadFileBytes("reference.bmp"));
  EXPECT_EQ(overItself.exit, 2);
  EXPECT_NE(overItself.err.find("'shop.bmp' is the source itself"), std::string::npos)
      << overItself.err;
  EXPECT_EQ(edited, (Outcome{0, "", ""}));
  EXPECT_NE(ReadFileBytes("shop.bmp"), picture);
}

#endif  // !_WIN32

// '-' is standard output for every command: the bytes the file would hold.
TEST_F(DestinationsTest, DashIsStandardOutputForEveryOutput) {
  const struct {
    Subcommand run;
    std::vector<std::string> args;
  } commands[] = {
      {logoimg::RunLogo, {}},
      {logoimg::RunLogo, kStream},
      {logoimg::RunResize, {"--width", "5", "--height", "4"}},
      {logoimg::RunBrightness, {"--level", "4"}},
      {logoimg::RunExtract, {"--width", "5", "--height", "4", "--keys", "red", "--format", "256"}},
      {logoimg::RunEncode, {"--printer", "zpl", "--second-color", "none"}},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_EQ(RunTool(c.run, With(c.args, {"shop.bmp", "file.out"})).exit, 0);
    const Outcome out = RunTool(c.run, With(c.args, {"shop.bmp", "-"}));
    EXPECT_EQ(out.exit, 0) << out.err;
    const Bytes file = *ReadFileBytes("file.out");
    EXPECT_EQ(out.out, std::string(file.begin(), file.end()));
    fs::remove("file.out");
    EXPECT_FALSE(fs::exists("-"));
  }
  const Outcome stored = RunTool(logoimg::RunNvPrint, {"--key", "K9"});
  EXPECT_EQ(stored, (Outcome{0, "\x1D\x28\x4C\x06\x00\x30\x45K9\x01\x01"s, ""}));
}

}  // namespace
}  // namespace dedovezir::test
