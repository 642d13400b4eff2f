// The BMP suite: every good file loads (but the OS/2 one, whose 12-byte header is not read),
// the files that encode one picture in different layouts decode to the same pixels, and every
// bad file is refused with 52 or decoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "bitmap/load_source.h"

namespace dedovezir::test {
namespace {

std::filesystem::path Suite() { return TestDataDir() / "bmpsuite"; }

// Takes the files directly in the folder, in whatever order the directory gives them. A folder
// that does not exist throws.
std::vector<std::filesystem::path> FilesIn(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(Suite() / folder)) {
    if (entry.path().extension() == ".bmp") files.push_back(entry.path());
  }
  return files;
}

// Rows without their padding, for comparing images whatever bytes end their rows.
Bytes Pixels(const Loaded& loaded) {
  // A loaded image is a whole 24-bit file with its pixels at byte 54. A row of 127 pixels holds
  // 381 bytes in a stride of 384, and the last 3 are left out. A negative height would give no
  // rows at all.
  const int32_t width = I32At(loaded.image, 18);
  const int32_t height = I32At(loaded.image, 22);
  const size_t stride = (3 * static_cast<size_t>(width) + 3) & ~size_t{3};
  Bytes pixels;
  for (int32_t y = 0; y < height; ++y) {
    const auto row = loaded.image.begin() + 54 + static_cast<std::ptrdiff_t>(y * stride);
    pixels.insert(pixels.end(), row, row + 3 * width);
  }
  return pixels;
}

TEST(BmpSuite, EveryGoodFileLoads) {
  const std::vector<std::filesystem::path> files = FilesIn("g");
  // An empty folder would otherwise pass without a single file being checked.
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const Loaded loaded = LoadSourcePath(path.string());
    if (path.filename() == "pal8os2.bmp") {
      EXPECT_EQ(loaded.status, LOGOIMG_ERR_FORMAT);
      continue;
    }
    ASSERT_TRUE(loaded.ok()) << "status " << loaded.status;
    // Sources stored top-down must come out with a positive height too, which Pixels relies on.
    EXPECT_GT(I32At(loaded.image, 18), 0);
    EXPECT_GT(I32At(loaded.image, 22), 0);
    EXPECT_EQ(U16At(loaded.image, 28), 24);
  }
}

struct Group {
  std::string name;
  std::vector<std::string> files;  // the first is the reference
};

class BmpSuiteGroupTest : public ::testing::TestWithParam<Group> {};

TEST_P(BmpSuiteGroupTest, SamePictureDecodesToTheSamePixels) {
  const Group& group = GetParam();
  // The reference has to load before the others are judged, since a comparison with a failed one
  // would say nothing about them.
  const Loaded reference = LoadSourcePath((Suite() / "g" / group.files.front()).string());
  ASSERT_TRUE(reference.ok()) << group.files.front();
  EXPECT_EQ(I32At(reference.image, 18), 127);
  EXPECT_EQ(I32At(reference.image, 22), 64);
  const Bytes expected = Pixels(reference);
  for (size_t i = 1; i < group.files.size(); ++i) {
    SCOPED_TRACE(group.files[i]);
    const Loaded loaded = LoadSourcePath((Suite() / "g" / group.files[i]).string());
    ASSERT_TRUE(loaded.ok()) << "status " << loaded.status;
    // Pixels returns bytes without their shape, so width and height are compared separately.
    EXPECT_EQ(I32At(loaded.image, 18), 127);
    EXPECT_EQ(I32At(loaded.image, 22), 64);
    // Compared as a bool, so a failure names the file through the trace and prints no pixel bytes.
    EXPECT_TRUE(Pixels(loaded) == expected);
  }
}

// The 16-bit files form two groups because five and six bits of green scale differently: field 1
// becomes 255 / 31 = 8 in one and 255 / 63 = 4 in the other.
INSTANTIATE_TEST_SUITE_P(
    Groups, BmpSuiteGroupTest,
    ::testing::Values(
        Group{"Pal8", {"pal8.bmp", "pal8-0.bmp", "pal8topdown.bmp", "pal8v4.bmp", "pal8v5.bmp",
                       "pal8rle.bmp"}},
        Group{"Pal4", {"pal4.bmp", "pal4rle.bmp"}},
        Group{"Pal1", {"pal1.bmp", "pal1wb.bmp"}},
        Group{"Rgb24", {"rgb24.bmp", "rgb24pal.bmp", "rgb32.bmp", "rgb32bf.bmp", "rgb32bfdef.bmp"}},
        Group{"Rgb16", {"rgb16.bmp", "rgb16bfdef.bmp"}},
        Group{"Rgb16Of565", {"rgb16-565.bmp", "rgb16-565pal.bmp"}}),
    [](const ::testing::TestParamInfo<Group>& param) { return param.param.name; });

TEST(BmpSuite, EveryBadFileIsRefusedOrDecoded) {
  const std::vector<std::filesystem::path> files = FilesIn("b");
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const Loaded loaded = LoadSourcePath(path.string());
    // Either outcome is accepted, but a refusal has to carry the format status: a memory or source
    // failure fails the test.
    if (loaded.ok()) {
      EXPECT_EQ(U16At(loaded.image, 28), 24);
    } else {
      EXPECT_EQ(loaded.status, LOGOIMG_ERR_FORMAT);
    }
  }
}

// Those the header rules refuse.
TEST(BmpSuite, BadHeadersAreRefused) {
  // The test above would also accept these files if they were decoded. Here a refusal is required.
  for (const char* name : {"badbitcount.bmp", "badheadersize.bmp", "badwidth.bmp",
                           "reallybig.bmp", "rletopdown.bmp", "shortfile.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadSourcePath((Suite() / "b" / name).string()).status, LOGOIMG_ERR_FORMAT);
  }
}

}  // namespace
}  // namespace dedovezir::test
