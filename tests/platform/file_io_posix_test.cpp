// Replacing a destination on POSIX: what the old file was is kept (permission bits, owner and
// group, a symbolic link), a file system that refuses the data (a full disk, here the
// process's file size limit) leaves the old destination whole and no temporary file, and a
// destination that is no regular file (a FIFO, a device) is written in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "platform/file_io.h"
#include "support/api_call.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool Replace(const std::string& path, const Bytes& bytes) {
  return platform::ReplaceFile(test::U16(path).c_str(), bytes.data(),
                               static_cast<uint32_t>(bytes.size()));
}

struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

class ReplacePosix : public ::testing::Test {
 protected:
  test::TempDir dir;
  const Bytes oldBytes = Bytes(300, 1);
  const Bytes newBytes = Bytes(500, 2);
};

TEST_F(ReplacePosix, TheOldFilesPermissionBitsAreKept) {
  const std::string destination = dir.File("out.bmp");
  for (const mode_t mode : {0600, 0640, 0444, 0755, 0604}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    test::WriteFileBytes(destination, oldBytes);
    ASSERT_EQ(::chmod(destination.c_str(), mode), 0);
    ASSERT_TRUE(Replace(destination, newBytes));
    EXPECT_EQ(Stat(destination).st_mode & 07777, mode);
    EXPECT_EQ(test::ReadFileBytes(destination), newBytes);
  }
}

TEST_F(ReplacePosix, SetIdBitsAreNotCopied) {
  const std::string destination = dir.File("out.bmp");
  test::WriteFileBytes(destination, oldBytes);
  ASSERT_EQ(::chmod(destination.c_str(), 06755), 0);
  ASSERT_TRUE(Replace(destination, newBytes));
  EXPECT_EQ(Stat(destination).st_mode & 07777, 0755u);
}

TEST_F(ReplacePosix, ANewDestinationFollowsTheUmask) {
  const std::string destination = dir.File("new.bmp");
  const mode_t previous = ::umask(027);
  const bool replaced = Replace(destination, newBytes);
  ::umask(previous);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(Stat(destination).st_mode & 0777, 0640u);
}

TEST_F(ReplacePosix, TheOldFilesOwnerAndGroupAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file away";
  const std::string destination = dir.File("out.bmp");
  test::WriteFileBytes(destination, oldBytes);
  ASSERT_EQ(::chown(destination.c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(destination.c_str(), 0640), 0);
  ASSERT_TRUE(Replace(destination, newBytes));
  const struct stat info = Stat(destination);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Links relative and absolute, in chains, into another directory and to a file that does not
// exist yet: the link itself is left as it was, the file at its end gets the new bytes, and
// no temporary file is left in either directory.
TEST_F(ReplacePosix, ALinkStaysALinkAndItsTargetIsReplaced) {
  fs::create_directory(dir.path() / "store");
  const std::string target = dir.File("store/logo.bmp");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in dir, what it points to
    bool targetExists;
  };
  const std::vector<Case> cases = {
      {"relative link", {{"out.bmp", "store/logo.bmp"}}, true},
      {"absolute link", {{"out.bmp", target}}, true},
      {"chain of links", {{"out.bmp", "middle.bmp"}, {"middle.bmp", "store/logo.bmp"}}, true},
      {"link in the other directory",
       {{"out.bmp", "store/middle.bmp"}, {"store/middle.bmp", "logo.bmp"}},
       true},
      {"link to a file not yet made", {{"out.bmp", "store/logo.bmp"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : Names(dir.path())) {
      if (name != "store") fs::remove(dir.path() / name);
    }
    fs::remove(target);
    if (c.targetExists) {
      test::WriteFileBytes(target, oldBytes);
      ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    }
    for (const auto& [name, to] : c.links) fs::create_symlink(to, dir.path() / name);
    const std::set<std::string> before = Names(dir.path());
    const std::set<std::string> storeBefore = Names(dir.path() / "store");

    ASSERT_TRUE(Replace(dir.File("out.bmp"), newBytes));
    for (const auto& [name, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
      EXPECT_EQ(fs::read_symlink(dir.path() / name), to) << name;
    }
    EXPECT_EQ(test::ReadFileBytes(target), newBytes);
    if (c.targetExists) {
      EXPECT_EQ(Stat(target).st_mode & 0777, 0640u);
    }
    EXPECT_EQ(Names(dir.path()), before);
    std::set<std::string> storeAfter = storeBefore;
    storeAfter.insert("logo.bmp");
    EXPECT_EQ(Names(dir.path() / "store"), storeAfter);
  }
}

TEST_F(ReplacePosix, ALinkLoopIsRefusedAndNothingIsMade) {
  fs::create_symlink("b.bmp", dir.path() / "a.bmp");
  fs::create_symlink("a.bmp", dir.path() / "b.bmp");
  const std::set<std::string> before = Names(dir.path());
  EXPECT_FALSE(Replace(dir.File("a.bmp"), newBytes));
  EXPECT_EQ(Names(dir.path()), before);
}

// A full disk, as the process's file size limit below the output's size gives it: every
// command fails with 51, the old destination is whole and no temporary file is left. Each
// call runs in a child process, whose limit and signal disposition are its own.
TEST_F(ReplacePosix, EveryCommandOnAFullDiskFailsAndKeepsTheOldDestination) {
  const std::string source = dir.File("in.bmp");
  const std::string earlierSource = dir.File("earlier.bmp");
  test::WriteFileBytes(source, test::SampleSource24(120, 90, 0));
  test::WriteFileBytes(earlierSource, test::SampleSource24(120, 90, 77));
  for (const test::ExportCall& call : test::EveryCommand(200, 150)) {
    SCOPED_TRACE(call.name);
    const std::string destination = dir.File("out-" + call.name + ".bmp");
    ASSERT_EQ(test::Call(call.fn, source, call.param, destination), LOGOIMG_SUCCESS);
    const uintmax_t outputSize = fs::file_size(destination);
    ASSERT_GT(outputSize, 1024u);
    ASSERT_EQ(test::Call(call.fn, earlierSource, call.param, destination), LOGOIMG_SUCCESS);
    const Bytes earlier = *test::ReadFileBytes(destination);
    const std::set<std::string> before = Names(dir.path());

    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Past the limit a write is refused with EFBIG instead of the process being stopped.
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = outputSize / 2;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
      ::_exit(test::Call(call.fn, source, call.param, destination));
    }
    int wait = 0;
    ASSERT_EQ(::waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFEXITED(wait)) << "the child ended by signal " << WTERMSIG(wait);
    EXPECT_EQ(WEXITSTATUS(wait), LOGOIMG_ERR_CREATE);
    EXPECT_EQ(test::ReadFileBytes(destination), earlier);
    EXPECT_EQ(Names(dir.path()), before) << "a temporary file was left behind";
  }
}

}  // namespace
}  // namespace dedovezir

namespace dedovezir {
namespace {

// What a destination of each kind holds after an export has written its logo there, and
// what a reader of it received.
struct DestinationCase {
  const char* kind;
  bool succeeds;
  bool staysWhatItWas;  // still a link, a FIFO, a device node, a directory afterwards
};

class Destinations : public ::testing::TestWithParam<DestinationCase> {};

// Reads everything a FIFO receives, in a child process, into `into`.
pid_t DrainFifo(const std::string& fifo, const std::string& into) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(fifo.c_str(), O_RDONLY);
    const int out = ::open(into.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char buffer[4096];
    ssize_t n;
    while (in >= 0 && out >= 0 && (n = ::read(in, buffer, sizeof buffer)) > 0) {
      if (::write(out, buffer, static_cast<size_t>(n)) != n) break;
    }
    ::_exit(0);
  }
  return child;
}

TEST_P(Destinations, AreReplacedWhenFilesAndWrittenInPlaceOtherwise) {
  const DestinationCase& c = GetParam();
  test::TempDir dir;
  const std::string source = dir.File("in.bmp");
  test::WriteFileBytes(source, test::SampleSource24(60, 40, 0));
  LogoImgParam param{};
  param.width = 48;
  param.height = 30;
  param.colorCount = 1;
  const uint32_t black = 0;
  param.colors = &black;
  param.halftone = LOGOIMG_HALFTONE_ORDERED_DITHER;
  param.brightness = 3;
  ASSERT_EQ(test::Call(QORLogoImgProc, source, param, dir.File("expected.bmp")), 0);
  const Bytes expected = *test::ReadFileBytes(dir.File("expected.bmp"));

  const std::string kind = c.kind;
  std::string destination = dir.File("out");
  std::string received = dir.File("received");
  pid_t reader = -1;
  if (kind == "regular file") {
    test::WriteFileBytes(destination, Bytes(10, 7));
    received = destination;
  } else if (kind == "symbolic link") {
    test::WriteFileBytes(dir.File("target"), Bytes(10, 7));
    ASSERT_EQ(::symlink("target", destination.c_str()), 0);
    received = dir.File("target");
  } else if (kind == "FIFO with a reader") {
    ASSERT_EQ(::mkfifo(destination.c_str(), 0600), 0);
    reader = DrainFifo(destination, received);
  } else if (kind == "/dev/null") {
    destination = "/dev/null";
  } else if (kind == "directory") {
    fs::create_directory(destination);
  } else if (kind == "device node") {
    if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    // The null device's numbers, under a name of the test's own.
    ASSERT_EQ(::mknod(destination.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
  }
  struct stat before {};
  ::lstat(destination.c_str(), &before);

  const int32_t status = test::Call(QORLogoImgProc, source, param, destination);
  struct stat after {};
  ::lstat(destination.c_str(), &after);
  if (reader > 0) {
    // A FIFO that a file has taken the place of never gets a writer.
    if (!S_ISFIFO(after.st_mode)) ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
  }
  EXPECT_EQ(status, c.succeeds ? LOGOIMG_SUCCESS : LOGOIMG_ERR_CREATE);
  if (c.staysWhatItWas) {
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
  }
  if (c.succeeds && destination != "/dev/null" && kind != "device node") {
    EXPECT_EQ(test::ReadFileBytes(received), expected);
  }
  // No temporary file is left beside it.
  for (const std::string& name : Names(dir.path())) EXPECT_EQ(name.find(".dedovezir-"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Posix, Destinations,
    ::testing::Values(DestinationCase{"regular file", true, false},
                      DestinationCase{"symbolic link", true, true},
                      DestinationCase{"FIFO with a reader", true, true},
                      DestinationCase{"/dev/null", true, true},
                      DestinationCase{"directory", false, true},
                      DestinationCase{"device node", true, true}),
    [](const ::testing::TestParamInfo<DestinationCase>& param) {
      std::string name;
      for (const char* c = param.param.kind; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

}  // namespace
}  // namespace dedovezir
