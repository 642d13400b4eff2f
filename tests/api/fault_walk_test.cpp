// Every call at every fault point, failed in turn, for every command: the status of the
// command's failure table, nothing leaked or left locked, no temporary file, the destination
// as it was (absent, or an earlier output still whole), and the next call as good as new.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir {
namespace {

using test::Bytes;
using fault::Point;

struct PointCase {
  Point point;
  const char* name;
  int32_t status;
};

constexpr PointCase kPoints[] = {
    {Point::Allocate, "Allocate", LOGOIMG_ERR_MEMORY}, {Point::Lock, "Lock", LOGOIMG_ERR_MEMORY},
    {Point::OpenRead, "OpenRead", LOGOIMG_ERR_SOURCE}, {Point::Read, "Read", LOGOIMG_ERR_SOURCE},
    {Point::Create, "Create", LOGOIMG_ERR_CREATE},     {Point::Write, "Write", LOGOIMG_ERR_CREATE},
    {Point::Flush, "Flush", LOGOIMG_ERR_CREATE},      {Point::Rename, "Rename", LOGOIMG_ERR_CREATE},
};

enum class Layout { Rgb24, Palette8 };

struct WalkCase {
  test::ExportCall call;
  Layout layout;
  int32_t sourceWidth;
  int32_t sourceHeight;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.call.name; }

Bytes Source(const WalkCase& c, uint8_t seed) {
  return c.layout == Layout::Rgb24 ? test::SampleSource24(c.sourceWidth, c.sourceHeight, seed)
                                   : test::SampleSource8(c.sourceWidth, c.sourceHeight, seed);
}

std::set<std::string> Names(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class FaultWalk : public ::testing::TestWithParam<WalkCase> {
 protected:
  void SetUp() override { fault::Reset(); }
  void TearDown() override { fault::Reset(); }

  int32_t Run() const {
    return test::Call(GetParam().call.fn, source, GetParam().call.param, destination);
  }

  test::TempDir dir;
  std::string source = dir.File("in.bmp");
  std::string earlierSource = dir.File("earlier.bmp");
  std::string destination = dir.File("out.bmp");
};

// Every call at every fault point fails cleanly, and the next call works.
TEST_P(FaultWalk, EveryCallFailsCleanly) {
  const WalkCase& c = GetParam();
  test::WriteFileBytes(source, Source(c, 0));
  test::WriteFileBytes(earlierSource, Source(c, 77));

  // The clean run: its calls at each point, and the bytes every later good call must write.
  fault::Reset();
  ASSERT_EQ(Run(), LOGOIMG_SUCCESS);
  uint32_t calls[static_cast<int>(Point::Count)] = {};
  for (const PointCase& p : kPoints) calls[static_cast<int>(p.point)] = fault::Calls(p.point);
  const Bytes clean = *test::ReadFileBytes(destination);
  std::filesystem::remove(destination);

  // An earlier output of the same command from another picture: what a failure must keep.
  ASSERT_EQ(test::Call(c.call.fn, earlierSource, c.call.param, destination), LOGOIMG_SUCCESS);
  const Bytes earlier = *test::ReadFileBytes(destination);
  ASSERT_NE(earlier, clean) << "the two pictures must give different outputs";

  // The source is read once and the destination written and flushed once; blocks are taken
  // and locked.
  for (const Point p :
       {Point::OpenRead, Point::Read, Point::Create, Point::Write, Point::Flush, Point::Rename}) {
    EXPECT_EQ(calls[static_cast<int>(p)], 1u) << static_cast<int>(p);
  }
  EXPECT_GT(calls[static_cast<int>(Point::Allocate)], 0u);
  EXPECT_GT(calls[static_cast<int>(Point::Lock)], 0u);

  std::string walked;
  for (const PointCase& p : kPoints) {
    walked += std::string(walked.empty() ? "" : " ") + p.name + "=" +
              std::to_string(calls[static_cast<int>(p.point)]);
    for (uint32_t nth = 1; nth <= calls[static_cast<int>(p.point)]; ++nth) {
      for (const bool hadEarlier : {false, true}) {
        SCOPED_TRACE(testing::Message() << p.name << " call " << nth
                                        << (hadEarlier ? ", earlier output present" : ""));
        std::filesystem::remove(destination);
        // The earlier output is written by the command itself, as a host's earlier call would.
        if (hadEarlier) {
          ASSERT_EQ(test::Call(c.call.fn, earlierSource, c.call.param, destination),
                    LOGOIMG_SUCCESS);
        }
        std::set<std::string> before = Names(dir.path());

        const test::BlockBalance balance;
        fault::Reset();
        fault::FailNth(p.point, nth);
        EXPECT_EQ(Run(), p.status);
        fault::Reset();
        EXPECT_TRUE(balance.Balanced()) << "live " << platform::LiveBlockCount() << " locked "
                                        << platform::LockedBlockCount();
        if (hadEarlier) {
          EXPECT_EQ(test::ReadFileBytes(destination), earlier);
        } else {
          EXPECT_FALSE(std::filesystem::exists(destination));
        }
        EXPECT_EQ(Names(dir.path()), before) << "a temporary file was left behind";

        EXPECT_EQ(Run(), LOGOIMG_SUCCESS);
        EXPECT_EQ(test::ReadFileBytes(destination), clean);
        EXPECT_TRUE(balance.Balanced());
        before.insert("out.bmp");
        EXPECT_EQ(Names(dir.path()), before);
      }
    }
  }
  RecordProperty("faultCallsWalked", walked);
  EXPECT_EQ(test::ReadFileBytes(source), Source(c, 0)) << "the source must never change";
}

// Failures that need no fault point: a missing source, one that is not a bitmap, one whose
// image cannot be a block, a target beyond any block, a palette beyond any block. An earlier
// output of the command is still whole after each.
TEST_P(FaultWalk, EarlierOutputSurvives) {
  const WalkCase& c = GetParam();
  test::WriteFileBytes(earlierSource, Source(c, 77));
  ASSERT_EQ(test::Call(c.call.fn, earlierSource, c.call.param, destination), LOGOIMG_SUCCESS);
  const Bytes earlier = *test::ReadFileBytes(destination);

  test::BmpHeader huge;
  huge.width = 70000;
  huge.height = 70000;
  huge.bitCount = 8;
  huge.compression = 1;  // run-length: the file is small, the claimed image is not
  const std::string text = "not a bitmap, whatever its name says";
  struct Failure {
    std::string what;
    Bytes file;  // empty: no source file at all
    LogoImgParam param;
    int32_t status;
  };
  std::vector<Failure> failures = {
      {"missing source", {}, c.call.param, LOGOIMG_ERR_SOURCE},
      {"text source", Bytes(text.begin(), text.end()), c.call.param, LOGOIMG_ERR_FORMAT},
      {"image beyond a block", test::MakeBmp(huge, test::ColorTable({{1, 2, 3}}), {0, 1}),
       c.call.param, LOGOIMG_ERR_MEMORY},
  };
  if (c.call.fn != QORLogoImgBrightness) {
    LogoImgParam wide = c.call.param;
    wide.width = INT32_MAX;
    failures.push_back({"target beyond a block", Source(c, 0), wide, LOGOIMG_ERR_MEMORY});
  }
  if (c.call.fn == QORLogoImgProc) {
    LogoImgParam many = c.call.param;
    many.colorCount = INT32_MAX;
    failures.push_back({"palette beyond a block", Source(c, 0), many, LOGOIMG_ERR_MEMORY});
  }
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    std::filesystem::remove(source);
    if (!f.file.empty()) test::WriteFileBytes(source, f.file);
    const std::set<std::string> before = Names(dir.path());
    const test::BlockBalance balance;
    EXPECT_EQ(test::Call(c.call.fn, source, f.param, destination), f.status);
    EXPECT_TRUE(balance.Balanced());
    EXPECT_EQ(test::ReadFileBytes(destination), earlier);
    EXPECT_EQ(Names(dir.path()), before);
  }
}

std::vector<WalkCase> Cases() {
  std::vector<WalkCase> cases;
  for (const Layout layout : {Layout::Rgb24, Layout::Palette8}) {
    const std::string suffix = layout == Layout::Rgb24 ? "_24bit" : "_8bit";
    // Resampled to 5 x 3 from 9 x 6.
    for (test::ExportCall call : test::EveryCommand(5, 3)) {
      call.name += suffix;
      cases.push_back({call, layout, 9, 6});
    }
    // The logo at the source's own size is not resampled: it works in the loader's block.
    for (int32_t halftone = 0; halftone < 3; ++halftone) {
      cases.push_back({{"logoOwnSize" + std::to_string(halftone) + suffix, QORLogoImgProc,
                        test::LogoParam(9, 6, 2, halftone)},
                       layout, 9, 6});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultWalk, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return test.param.call.name; });

}  // namespace
}  // namespace dedovezir
