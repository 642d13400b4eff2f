#include "bitmap/rgb_bitmap.h"

#include <gtest/gtest.h>

#include "support/bmp_builder.h"

namespace dedovezir {
namespace {

using test::Bytes;
using test::Rgb;

struct SizeCase {
  uint64_t width, height;
  uint32_t expected;
};

TEST(Rgb24FileSize, HeadersAndPaddedRowsOrNothing) {
  const SizeCase cases[] = {
      {1, 1, 54 + 4},
      {5, 3, 54 + 16 * 3},
      {0, 7, 0},
      {7, 0, 0},
      {uint64_t{INT32_MAX} + 1, 1, 0},
      {1, uint64_t{INT32_MAX} + 1, 0},
      {40000, 40000, 0},            // 4.8 GB of rows
      {65535, 21845, 4294901814u},  // the tallest of this width that fits 32 bits
      {65535, 21846, 0},
  };
  for (const SizeCase& c : cases) {
    EXPECT_EQ(Rgb24FileSize(c.width, c.height), c.expected) << c.width << " x " << c.height;
  }
}

// The file equals the one the test builder makes from the same pixels, rows flipped and
// alpha laid over white, for widths with every amount of row padding.
TEST(WriteRgb24File, ClassicBottomUpFileOfTheGivenRows) {
  for (const int channels : {3, 4}) {
    for (uint32_t width = 1; width <= 5; ++width) {
      const uint32_t height = 3;
      const size_t rowBytes = width * channels + 2;  // rows need not be packed
      Bytes pixels(rowBytes * height, 0xEE);
      for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
          uint8_t* p = pixels.data() + y * rowBytes + x * channels;
          p[0] = static_cast<uint8_t>(40 * x);
          p[1] = static_cast<uint8_t>(90 * y);
          p[2] = static_cast<uint8_t>(x + y);
          if (channels == 4) p[3] = static_cast<uint8_t>((x * 113 + y * 71) & 0xFF);
        }
      }
      Bytes file(Rgb24FileSize(width, height), 0xAA);
      WriteRgb24File(width, height, pixels.data(), rowBytes, channels, file.data());
      const Bytes expected = test::Make24(
          static_cast<int32_t>(width), static_cast<int32_t>(height), [&](int32_t x, int32_t y) {
            const uint8_t* p = pixels.data() + (height - 1 - y) * rowBytes + x * channels;
            const uint8_t a = channels == 4 ? p[3] : 255;
            return Rgb{OverWhite(p[2], a), OverWhite(p[1], a), OverWhite(p[0], a)};
          });
      EXPECT_EQ(file, expected) << channels << " channels, width " << width;
    }
  }
}

TEST(OverWhite, RoundsToNearestBetweenTheColourAndWhite) {
  EXPECT_EQ(OverWhite(0, 255), 0);
  EXPECT_EQ(OverWhite(200, 255), 200);
  EXPECT_EQ(OverWhite(0, 0), 255);
  EXPECT_EQ(OverWhite(0, 128), 127);  // 127.0 exactly
  EXPECT_EQ(OverWhite(0, 127), 128);  // 127.99...
  EXPECT_EQ(OverWhite(100, 51), 224);  // 224.2
}

}  // namespace
}  // namespace dedovezir
