// Hostile arguments through every export: sizes whose blocks cannot exist, the smallest
// target, colour counts at the top of the range, destinations and sources that are not plain
// files, and paths that are long, non-ASCII or not UTF-16 at all. Each call gives its status,
// leaves no block behind, and creates nothing but its destination.
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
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

namespace fs = std::filesystem;
using test::Bytes;
using test::ExportCall;
using test::Rgb;
using Path16 = std::basic_string<LogoImgPathChar>;

std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

int32_t Call16(const ExportCall& call, const Path16& source, const Path16& destination) {
  return call.fn(source.c_str(), &call.param, destination.c_str());
}

std::string CallName(const ExportCall& call) { return call.name; }

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override { fault::Reset(); }
  void TearDown() override { fault::Reset(); }

  // The call's output with plain paths, for comparison with the same call by other paths.
  Bytes PlainOutput(const ExportCall& call, const Bytes& sourceFile) {
    const test::TempDir plain;
    test::WriteFileBytes(plain.File("in.bmp"), sourceFile);
    EXPECT_EQ(test::Call(call.fn, plain.File("in.bmp"), call.param, plain.File("out.bmp")),
              LOGOIMG_SUCCESS)
        << call.name;
    return test::ReadFileBytes(plain.File("out.bmp")).value_or(Bytes{});
  }

  test::TempDir dir;
  std::string source = dir.File("in.bmp");
  std::string destination = dir.File("out.bmp");
};

// --- Sizes whose blocks do not fit in 32 bits ---------------------------------------------

Bytes Rle8Claiming(int32_t width, int32_t height) {
  test::BmpHeader h;
  h.width = width;
  h.height = height;
  h.bitCount = 8;
  h.compression = 1;
  return test::MakeBmp(h, test::ColorTable({{1, 2, 3}, {4, 5, 6}}), {0x02, 0x01, 0x00, 0x01});
}

Bytes PlainClaiming(uint16_t bits, uint32_t compression, int32_t width, int32_t height) {
  test::BmpHeader h;
  h.width = width;
  h.height = height;
  h.bitCount = bits;
  h.compression = compression;
  const Bytes between = compression == 3 ? Bytes(12, 0xFF) : Bytes{};
  return test::MakeBmp(h, between, Bytes(64, 0x55));
}

struct SourceSizeCase {
  const char* name;
  Bytes file;
  int32_t status;
};

// A run-length source claims its size in a few bytes: its 24-bit block is refused as memory.
// An uncompressed source that claims as much is short of its rows, refused first as format.
std::vector<SourceSizeCase> SourceSizeCases() {
  return {
      {"rle8_70000x70000", Rle8Claiming(70000, 70000), LOGOIMG_ERR_MEMORY},
      {"rle8_MaxWidthx1", Rle8Claiming(INT32_MAX, 1), LOGOIMG_ERR_MEMORY},
      {"rle8_1xMaxHeight", Rle8Claiming(1, INT32_MAX), LOGOIMG_ERR_MEMORY},
      {"rle8_TopDownHuge", Rle8Claiming(70000, -70000), LOGOIMG_ERR_FORMAT},
      {"rgb24_70000x70000", PlainClaiming(24, 0, 70000, 70000), LOGOIMG_ERR_FORMAT},
      {"rgb24_MaxWidthx1", PlainClaiming(24, 0, INT32_MAX, 1), LOGOIMG_ERR_FORMAT},
      {"rgb24_TopDownHuge", PlainClaiming(24, 0, 70000, -70000), LOGOIMG_ERR_FORMAT},
      {"pal1_MaxWidthxMaxHeight", PlainClaiming(1, 0, INT32_MAX, INT32_MAX), LOGOIMG_ERR_FORMAT},
      {"bits16_70000x70000", PlainClaiming(16, 3, 70000, 70000), LOGOIMG_ERR_FORMAT},
      {"bits32_70000x70000", PlainClaiming(32, 0, 70000, 70000), LOGOIMG_ERR_FORMAT},
  };
}

TEST_F(HostileInput, SourcesWhoseImageCannotBeABlockAreRefusedBeforeAnyAllocation) {
  for (const SourceSizeCase& c : SourceSizeCases()) {
    test::WriteFileBytes(source, c.file);
    for (const ExportCall& call : test::EveryCommand(4, 3)) {
      SCOPED_TRACE(std::string(c.name) + " " + CallName(call));
      const test::BlockBalance balance;
      fault::Reset();
      EXPECT_EQ(test::Call(call.fn, source, call.param, destination), c.status);
      // Only the file's block was taken: the claimed one was never asked for.
      EXPECT_EQ(fault::Calls(fault::Point::Allocate), 1u);
      EXPECT_TRUE(balance.Balanced());
      EXPECT_FALSE(fs::exists(destination));
    }
  }
}

struct TargetSizeCase {
  const char* name;
  int32_t width;
  int32_t height;
};

// Targets whose 24-bit block is just or far beyond 4 GiB; none may be attempted.
constexpr TargetSizeCase kTargetSizes[] = {
    {"MaxxMax", INT32_MAX, INT32_MAX},
    {"Maxx1", INT32_MAX, 1},
    {"1xMax", 1, INT32_MAX},
    {"StrideBeyond32Bits", 0x55555556, 1},           // stride 0x1'0000'0004
    {"JustBeyond4GiB", 1, 1073741819},               // 54 + 4 x h = 2^32 + 34
    {"SquareBeyond4GiB", 40000, 40000},              // 4.8 GB
};

TEST_F(HostileInput, TargetsWhoseBlockCannotExistAreMemoryFailures) {
  test::WriteFileBytes(source, test::SampleSource24(6, 4, 0));
  for (const TargetSizeCase& size : kTargetSizes) {
    for (ExportCall call : test::EveryCommand(size.width, size.height)) {
      if (call.fn == QORLogoImgBrightness) continue;  // it has no target size
      SCOPED_TRACE(std::string(size.name) + " " + CallName(call));
      const test::BlockBalance balance;
      EXPECT_EQ(test::Call(call.fn, source, call.param, destination), LOGOIMG_ERR_MEMORY);
      EXPECT_TRUE(balance.Balanced());
      EXPECT_FALSE(fs::exists(destination));
    }
  }
}

// --- The smallest target --------------------------------------------------------------------

struct OneByOneShape {
  uint32_t length;
  uint16_t bitCount;
  uint32_t offBits;
};

// File length, depth and pixel offset of a 1 x 1 output, from the header layouts.
OneByOneShape ShapeOf(const ExportCall& call) {
  if (call.fn == QORLogoImgReSize || call.fn == QORLogoImgBrightness) return {58, 24, 54};
  if (call.fn == QORLogoImgExtractPix) {
    return call.param.pixelFormat == 2 ? OneByOneShape{66, 1, 62} : OneByOneShape{1082, 8, 1078};
  }
  // Logo: one colour and white in a 1-bit file, two colours and white in an 8-bit one.
  return call.param.colorCount == 1 ? OneByOneShape{66, 1, 62} : OneByOneShape{70, 8, 66};
}

TEST_F(HostileInput, OneByOneTargetsFromOneByOneAndLargerSources) {
  const Rgb red{0, 0, 255};
  const Rgb grey{90, 90, 90};
  for (const Rgb colour : {red, grey}) {
    for (const int32_t side : {1, 3}) {
      // Uniform, so that whichever source pixel the resampler takes has this colour.
      test::WriteFileBytes(source, test::Make24(side, side, [&](int32_t, int32_t) { return colour; }));
      for (const ExportCall& call : test::EveryCommand(1, 1)) {
        if (call.fn == QORLogoImgBrightness && side != 1) continue;  // keeps its own size
        SCOPED_TRACE(CallName(call) + " from " + std::to_string(side) + " x " +
                     std::to_string(side) + (colour == red ? " red" : " grey"));
        const test::BlockBalance balance;
        ASSERT_EQ(test::Call(call.fn, source, call.param, destination), LOGOIMG_SUCCESS);
        EXPECT_TRUE(balance.Balanced());
        const Bytes out = *test::ReadFileBytes(destination);
        const OneByOneShape shape = ShapeOf(call);
        ASSERT_EQ(out.size(), shape.length);
        EXPECT_EQ(test::U32At(out, 2), shape.length);
        EXPECT_EQ(test::U32At(out, 10), shape.offBits);
        EXPECT_EQ(test::I32At(out, 18), 1);
        EXPECT_EQ(test::I32At(out, 22), 1);
        EXPECT_EQ(test::U16At(out, 28), shape.bitCount);
        const size_t at = shape.offBits;
        if (call.fn == QORLogoImgExtractPix) {
          // Red is key colour 0; grey is neither key: bit 1, or index colorCount.
          const auto unmatched = static_cast<uint8_t>(call.param.colorCount & 0xFF);
          const uint8_t expected = call.param.pixelFormat == 2 ? (colour == red ? 0x00 : 0x80)
                                                                : (colour == red ? 0 : unmatched);
          EXPECT_EQ(out[at], expected);
        } else if (call.fn == QORLogoImgReSize) {
          EXPECT_EQ(test::PixelAt(out, 0, 0), colour);
        } else if (shape.bitCount == 1) {
          EXPECT_EQ(out[at] & 0x7F, 0) << "bits past the only pixel";
        } else if (shape.bitCount == 8) {
          EXPECT_LE(out[at], 2);
        }
        for (size_t pad = (shape.bitCount == 24 ? 3 : 1); pad < 4; ++pad) {
          EXPECT_EQ(out[at + pad], 0) << "row padding byte " << pad;
        }
      }
    }
  }
}

// --- Colour counts at the top of the range --------------------------------------------------

TEST_F(HostileInput, LogoWithAPaletteBeyondAnyBlockIsAMemoryFailure) {
  test::WriteFileBytes(source, test::SampleSource24(6, 4, 0));
  // colorCount + 1 palette entries of 4 bytes: none of these fits in 32 bits with its header.
  for (const int32_t count : {INT32_MAX, INT32_MAX - 1, 0x40000000, 0x3FFFFFFF, 0x3FFFFFFE}) {
    for (int32_t halftone = 0; halftone < 3; ++halftone) {
      SCOPED_TRACE(testing::Message() << "colorCount " << count << " halftone " << halftone);
      const test::BlockBalance balance;
      EXPECT_EQ(test::Call(QORLogoImgProc, source, test::LogoParam(6, 4, count, halftone),
                           destination),
                LOGOIMG_ERR_MEMORY);
      EXPECT_TRUE(balance.Balanced());
      EXPECT_FALSE(fs::exists(destination));
    }
  }
}

TEST_F(HostileInput, ExtractionTakesTheLowEightBitsOfAHugeColourCount) {
  const Rgb grey{90, 90, 90};  // neither key colour
  test::WriteFileBytes(source, test::Make24(5, 2, [&](int32_t, int32_t) { return grey; }));
  struct Case {
    int32_t colorCount;
    uint8_t index;
  };
  for (const Case c : {Case{INT32_MAX, 0xFF}, Case{INT32_MAX - 1, 0xFE}, Case{0x7FFFFF00, 0x00},
                       Case{0x40000102, 0x02}}) {
    SCOPED_TRACE(testing::Message() << "colorCount " << c.colorCount);
    ASSERT_EQ(test::Call(QORLogoImgExtractPix, source, test::ExtractParam(5, 2, 256, c.colorCount),
                         destination),
              LOGOIMG_SUCCESS);
    const Bytes out = *test::ReadFileBytes(destination);
    ASSERT_EQ(out.size(), 1078u + 2 * 8);
    for (size_t y = 0; y < 2; ++y) {
      const Bytes row(out.begin() + 1078 + 8 * y, out.begin() + 1078 + 8 * (y + 1));
      EXPECT_EQ(row, (Bytes{c.index, c.index, c.index, c.index, c.index, 0, 0, 0}));
    }
    // The 1-bit form does not read the count: every pixel is "not key colour 0".
    ASSERT_EQ(test::Call(QORLogoImgExtractPix, source, test::ExtractParam(5, 2, 2, c.colorCount),
                         destination),
              LOGOIMG_SUCCESS);
    const Bytes bits = *test::ReadFileBytes(destination);
    ASSERT_EQ(bits.size(), 62u + 2 * 4);
    EXPECT_EQ(Bytes(bits.begin() + 62, bits.end()), (Bytes{0xF8, 0, 0, 0, 0xF8, 0, 0, 0}));
  }
}

// --- Destinations that cannot be written ----------------------------------------------------

TEST_F(HostileInput, DestinationThatCannotBeCreatedGives51AndLeavesNothing) {
  test::WriteFileBytes(source, test::SampleSource24(6, 4, 0));
  fs::create_directory(dir.path() / "directory.bmp");
  fs::create_directory(dir.path() / "locked");
  fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  std::vector<std::pair<std::string, std::string>> destinations = {
      {"a directory", dir.File("directory.bmp")},
      {"in a missing directory", dir.File("missing/out.bmp")},
      {"under /proc", "/proc/dedovezir-hostile-output.bmp"},
      {"a component beyond NAME_MAX", dir.File(std::string(252, 'n') + ".bmp")},
      {"ending in a slash", dir.File("directory.bmp") + "/"},
  };
  // Root writes into a read-only directory all the same.
  if (::geteuid() != 0) destinations.push_back({"in a read-only directory", dir.File("locked/out.bmp")});

  const std::set<std::string> before = Names(dir.path());
  for (const auto& [what, path] : destinations) {
    for (const ExportCall& call : test::EveryCommand(4, 3)) {
      SCOPED_TRACE(what + " " + CallName(call));
      const test::BlockBalance balance;
      EXPECT_EQ(test::Call(call.fn, source, call.param, path), LOGOIMG_ERR_CREATE);
      EXPECT_TRUE(balance.Balanced());
      EXPECT_EQ(Names(dir.path()), before);
      EXPECT_TRUE(fs::is_empty(dir.path() / "directory.bmp"));
      EXPECT_TRUE(fs::is_empty(dir.path() / "locked"));
    }
  }
  fs::permissions(dir.path() / "locked", fs::perms::owner_all);
}

// --- Sources that are not bitmap files ------------------------------------------------------

TEST_F(HostileInput, SourcesThatAreNotBitmapFiles) {
  fs::create_directory(dir.path() / "directory.bmp");
  test::WriteFileBytes(dir.File("empty.bmp"), {});
  const std::string text = "This is a text file with a bitmap's name, not a bitmap at all.\n";
  test::WriteFileBytes(dir.File("text.bmp"), Bytes(text.begin(), text.end()));
  const Bytes whole = test::SampleSource24(4, 4, 0);
  test::WriteFileBytes(dir.File("header-only.bmp"), Bytes(whole.begin(), whole.begin() + 54));
  const struct {
    const char* name;
    int32_t status;
  } cases[] = {{"directory.bmp", LOGOIMG_ERR_SOURCE}, {"missing.bmp", LOGOIMG_ERR_SOURCE},
               {"empty.bmp", LOGOIMG_ERR_FORMAT},     {"text.bmp", LOGOIMG_ERR_FORMAT},
               {"header-only.bmp", LOGOIMG_ERR_FORMAT}};
  const std::set<std::string> before = Names(dir.path());
  for (const auto& c : cases) {
    for (const ExportCall& call : test::EveryCommand(4, 3)) {
      SCOPED_TRACE(std::string(c.name) + " " + CallName(call));
      const test::BlockBalance balance;
      EXPECT_EQ(test::Call(call.fn, dir.File(c.name), call.param, destination), c.status);
      EXPECT_TRUE(balance.Balanced());
      EXPECT_EQ(Names(dir.path()), before);
    }
  }
}

// --- A source that is also the destination --------------------------------------------------

TEST_F(HostileInput, SourceThatIsTheDestinationIsReadWholeThenReplaced) {
  const Bytes picture = test::SampleSource24(6, 4, 0);
  for (const ExportCall& call : test::EveryCommand(4, 3)) {
    SCOPED_TRACE(CallName(call));
    const Bytes expected = PlainOutput(call, picture);
    test::WriteFileBytes(source, picture);
    // A failed write keeps the source whole.
    fault::Reset();
    fault::FailNth(fault::Point::Write, 1);
    EXPECT_EQ(test::Call(call.fn, source, call.param, source), LOGOIMG_ERR_CREATE);
    fault::Reset();
    EXPECT_EQ(test::ReadFileBytes(source), picture);
    EXPECT_EQ(test::Call(call.fn, source, call.param, source), LOGOIMG_SUCCESS);
    EXPECT_EQ(test::ReadFileBytes(source), expected);
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"in.bmp"});
  }
}

// --- Paths ----------------------------------------------------------------------------------

// Every command by these paths writes what it writes by plain ones.
void ExpectSameOutputByPaths(const std::string& from, const std::string& to, const Bytes& picture,
                             const std::function<Bytes(const ExportCall&)>& plainOutput) {
  test::WriteFileBytes(from, picture);
  ASSERT_EQ(test::ReadFileBytes(from), picture) << "the test could not write its source";
  for (const ExportCall& call : test::EveryCommand(4, 3)) {
    SCOPED_TRACE(CallName(call));
    fs::remove(to);
    ASSERT_EQ(test::Call(call.fn, from, call.param, to), LOGOIMG_SUCCESS);
    EXPECT_EQ(test::ReadFileBytes(to), plainOutput(call));
  }
}

TEST_F(HostileInput, NonAsciiPathsWork) {
  const Bytes picture = test::SampleSource24(6, 4, 0);
  const fs::path directory = dir.path() / fs::path(u8"Ünïcødé 日本語 😀");
  fs::create_directory(directory);
  const std::string from = (directory / fs::path(u8"ß-🎨 source.BMP")).string();
  const std::string to = (directory / fs::path(u8"出力 – 🖨.bmp")).string();
  ExpectSameOutputByPaths(from, to, picture,
                          [&](const ExportCall& call) { return PlainOutput(call, picture); });
  EXPECT_EQ(Names(directory), (std::set<std::string>{fs::path(from).filename().string(),
                                                     fs::path(to).filename().string()}));
}

// Nested directories under `base` so that base/.../<name> is exactly `length` bytes long.
std::string PathOfLength(const fs::path& base, size_t length, const std::string& name) {
  std::string path = base.string();
  const size_t budget = length - name.size() - 1;  // the slash before the name
  while (path.size() + 1 + 200 < budget) path += "/" + std::string(200, 'd');
  path += "/" + std::string(budget - path.size() - 1, 'e');
  fs::create_directories(path);
  return path + "/" + name;
}

TEST_F(HostileInput, PathsNearTheSystemLimits) {
  const Bytes picture = test::SampleSource24(6, 4, 0);
  auto plain = [&](const ExportCall& call) { return PlainOutput(call, picture); };
  {
    // A destination of the longest length the system opens, with a short name: its temporary
    // file beside it must not push the path past the limit.
    SCOPED_TRACE("path of PATH_MAX - 1 bytes");
    const std::string to = PathOfLength(dir.path() / "long", PATH_MAX - 1, "o.bmp");
    const std::string from = fs::path(to).replace_filename("i.bmp").string();
    ASSERT_EQ(to.size(), size_t{PATH_MAX - 1});
    ExpectSameOutputByPaths(from, to, picture, plain);
    EXPECT_EQ(Names(fs::path(to).parent_path()), (std::set<std::string>{"i.bmp", "o.bmp"}));
  }
  {
    // Names of NAME_MAX bytes: the temporary file's name must fit beside them too.
    SCOPED_TRACE("names of NAME_MAX bytes");
    fs::create_directory(dir.path() / "names");
    const std::string from = (dir.path() / "names" / (std::string(NAME_MAX - 4, 's') + ".bmp")).string();
    const std::string to = (dir.path() / "names" / (std::string(NAME_MAX - 4, 't') + ".bmp")).string();
    ExpectSameOutputByPaths(from, to, picture, plain);
    EXPECT_EQ(Names(dir.path() / "names").size(), 2u);
  }
  {
    SCOPED_TRACE("paths beyond PATH_MAX");
    const std::string beyond = PathOfLength(dir.path() / "longer", PATH_MAX - 1, "x.bmp");
    const std::string from = fs::path(beyond).replace_filename("source-beyond.bmp").string();
    const std::string to = fs::path(beyond).replace_filename("target-beyond.bmp").string();
    const std::string good = fs::path(beyond).replace_filename("s.bmp").string();
    test::WriteFileBytes(good, picture);
    for (const ExportCall& call : test::EveryCommand(4, 3)) {
      SCOPED_TRACE(CallName(call));
      const test::BlockBalance balance;
      EXPECT_EQ(test::Call(call.fn, from, call.param, dir.File("out.bmp")), LOGOIMG_ERR_SOURCE);
      EXPECT_EQ(test::Call(call.fn, good, call.param, to), LOGOIMG_ERR_CREATE);
      EXPECT_TRUE(balance.Balanced());
    }
    EXPECT_EQ(Names(fs::path(beyond).parent_path()), std::set<std::string>{"s.bmp"});
    EXPECT_FALSE(fs::exists(dir.File("out.bmp")));
  }
}

TEST_F(HostileInput, PathsThatAreNotUtf16AreRefused) {
  test::WriteFileBytes(source, test::SampleSource24(6, 4, 0));
  const Path16 base = test::U16(dir.path().string()) + u'/';
  // Unpaired surrogates: high alone, low alone, high before high, high at the very end of the
  // name (before the extension).
  const Path16 broken[] = {base + u"a\xD800z.bmp", base + u"a\xDC00z.bmp",
                           base + u"\xD83D\xD83Dz.bmp", base + u"name\xDBFF.bmp"};
  const std::set<std::string> before = Names(dir.path());
  for (const Path16& path : broken) {
    for (const ExportCall& call : test::EveryCommand(4, 3)) {
      SCOPED_TRACE(CallName(call));
      const test::BlockBalance balance;
      EXPECT_EQ(Call16(call, path, test::U16(destination)), LOGOIMG_ERR_SOURCE);
      EXPECT_EQ(Call16(call, test::U16(source), path), LOGOIMG_ERR_CREATE);
      EXPECT_TRUE(balance.Balanced());
      EXPECT_EQ(Names(dir.path()), before);
    }
  }
}

}  // namespace
}  // namespace dedovezir
