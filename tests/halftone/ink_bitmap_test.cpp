// The logo bitmap of an ink plane: the layout of the logo conversion's bitmaps, header and
// palette alike, and each pixel's entry.
#include "halftone/ink_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "halftone/logo_bitmap.h"
#include "support/block_result.h"

namespace dedovezir {
namespace {

std::vector<uint8_t> BytesOf(BlockResult result) {
  platform::OwnedBlock block;
  EXPECT_EQ(result.TakeLocked(block), Status::Success);
  if (!block) return {};
  const uint32_t length = bmp::ReadU32(block.data() + bmp::kBfSize);
  return {block.data(), block.data() + length};
}

// Headers and palettes as BuildLogoBitmap writes them, for each form and order of colours.
TEST(InkBitmap, HeaderAndPaletteAreTheLogoBitmaps) {
  const struct {
    int32_t width, height;
    int64_t entries;
    uint32_t colors[2];
  } cases[] = {
      {13, 5, 2, {0x000000, 0}}, {33, 2, 2, {0x0000FF, 0}},       {1, 1, 2, {0x123456, 0}},
      {13, 5, 3, {0x000000, 0x0000FF}}, {7, 9, 3, {0x0000FF, 0x000000}},
      {6, 4, 3, {0xFF0000, 0x00FF00}},  {5, 5, 4, {0x0000FF, 0xABCDEF}},
  };
  for (const auto& c : cases) {
    const size_t levelStride = (static_cast<size_t>(c.width) + 3) & ~size_t{3};
    const std::vector<uint8_t> levels(levelStride * static_cast<size_t>(c.height), 15);
    const std::vector<uint8_t> inks(static_cast<size_t>(c.width) * static_cast<size_t>(c.height), 0);
    const std::vector<uint8_t> logo =
        BytesOf(BuildLogoBitmap(c.width, c.height, c.entries, c.colors, levels.data()));
    const std::vector<uint8_t> ours = BytesOf(
        BuildInkBitmap(c.width, c.height, c.entries, c.colors, inks.data(), static_cast<size_t>(c.width)));
    ASSERT_EQ(ours.size(), logo.size()) << c.width << " x " << c.height;
    const uint32_t offBits = bmp::ReadU32(logo.data() + bmp::kBfOffBits);
    EXPECT_EQ(std::vector<uint8_t>(ours.begin(), ours.begin() + offBits),
              std::vector<uint8_t>(logo.begin(), logo.begin() + offBits))
        << c.width << " x " << c.height << " entries " << c.entries;
  }
}

// Rows bottom-up; one colour: a set bit is the paper; two colours: the entry of each ink.
TEST(InkBitmap, PixelsTakeTheirInksEntry) {
  const uint8_t inks[2][5] = {{0, 1, 2, 1, 0}, {1, 1, 0, 2, 2}};  // top row first
  const uint32_t blackRed[2] = {0x000000, 0x0000FF};
  const uint32_t redBlack[2] = {0x0000FF, 0x000000};
  const std::vector<uint8_t> two = BytesOf(BuildInkBitmap(5, 2, 3, blackRed, &inks[0][0], 5));
  const std::vector<uint8_t> swapped = BytesOf(BuildInkBitmap(5, 2, 3, redBlack, &inks[0][0], 5));
  const uint32_t offBits = bmp::ReadU32(two.data() + bmp::kBfOffBits);
  const uint8_t bottomBlackRed[5] = {0, 0, 2, 1, 1};  // stored row 0: the picture's last row
  const uint8_t topBlackRed[5] = {2, 0, 1, 0, 2};
  // Red first: ink 1 is red, and black is still entry 0 (the darker colour first).
  const uint8_t bottomRedBlack[5] = {1, 1, 2, 0, 0};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(two[offBits + x], bottomBlackRed[x]);
    EXPECT_EQ(two[offBits + 8 + x], topBlackRed[x]);
    EXPECT_EQ(swapped[offBits + x], bottomRedBlack[x]);
  }
  const uint8_t dots[2][10] = {{1, 0, 1, 1, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
  const uint32_t black[1] = {0};
  const std::vector<uint8_t> one = BytesOf(BuildInkBitmap(10, 2, 2, black, &dots[0][0], 10));
  const uint32_t bits = bmp::ReadU32(one.data() + bmp::kBfOffBits);
  EXPECT_EQ(one[bits], 0xFF);      // bottom row: paper but the last pixel
  EXPECT_EQ(one[bits + 1], 0x80);  // pixel 8 paper, pixel 9 ink, the bits after zero
  EXPECT_EQ(one[bits + 4], 0x4F);  // top row: paper at pixels 1, 4, 5, 6, 7
  EXPECT_EQ(one[bits + 5], 0x00);
}

}  // namespace
}  // namespace dedovezir
