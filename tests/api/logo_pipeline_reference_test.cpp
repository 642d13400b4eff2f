// The logo conversion against its defined steps taken literally: the curve in place,
// auto-levels into a work block copied back, the halftone into the work block with its own
// scratch and copied back, the threshold into a byte per pixel, then packing. The command
// fuses and skips some of these; its file must come out byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "halftone/block_threshold.h"
#include "tone/auto_levels.h"
#include "tone/brightness_curve.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir {
namespace {

using test::Bytes;
using test::Rgb;

// One row per pattern, the channels in stored byte order: blue and green at level 0 or 1, red at 0
// to 3. All 16 combinations occur exactly once, so any quantised pixel has a row. The row number
// is the value handed to the threshold, so the order of the rows matters.
constexpr uint8_t kSteps[16][3] = {
    {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {0, 0, 2}, {1, 1, 0}, {1, 0, 2},
    {0, 1, 1}, {0, 0, 3}, {1, 1, 1}, {1, 0, 3}, {0, 1, 2}, {1, 1, 2}, {0, 1, 3}, {1, 1, 3}};

// Row lengths rounded up to a multiple of four bytes: a width of 5 takes 16 bytes at 24 bits and 8
// at one byte per pixel.
size_t Stride24(int32_t w) { return (3 * static_cast<size_t>(w) + 3) & ~size_t{3}; }
size_t Stride8(int32_t w) { return (static_cast<size_t>(w) + 3) & ~size_t{3}; }

// Ordered dither: a scratch copy of each row, quantised into `out`, then the index search.
void LiteralDither(const Bytes& in, Bytes& out, int32_t w, int32_t h) {
  static constexpr int32_t kMatrix[4][4] = {
      {0, 128, 32, 160}, {192, 64, 224, 96}, {48, 176, 16, 144}, {240, 112, 208, 80}};
  const size_t s = Stride24(w);
  Bytes row(3 * static_cast<size_t>(w));
  for (int32_t y = 0; y < h; ++y) {
    std::copy_n(in.begin() + y * s, row.size(), row.begin());
    for (int32_t x = 0; x < w; ++x) {
      // The offset runs from -128 to 112, so blue and green shift by -64 to 56 and red, with its
      // finer steps, by -32 to 28.
      const int32_t t = kMatrix[y % 4][x % 4] - 128;
      for (int c = 0; c < 3; ++c) {
        // Grey 128 at matrix entry 0 gives 64, 64, 96 and so levels 0, 0, 1, pattern 2; at entry
        // 128 it stays 128 and gives 1, 1, 2, pattern 13.
        const int32_t v = row[3 * x + c] + (c < 2 ? t / 2 : t / 4);
        const int32_t top = c < 2 ? 1 : 3;
        // Values above 255 need their own case: 255 + 56 = 311 would divide to 2, a level blue and
        // green do not have.
        out[y * s + 3 * x + c] =
            static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? top : (c < 2 ? v / 128 : v / 64));
      }
    }
  }
  // The indices go into the same buffer the levels are read from. A pixel's index lands at or
  // before its own three bytes, because the 8-bit stride is never longer than the 24-bit one, so
  // levels still to be read survive.
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* q = &out[y * s + 3 * x];
      for (uint8_t k = 0; k < 16; ++k) {
        if (kSteps[k][0] == q[0] && kSteps[k][1] == q[1] && kSteps[k][2] == q[2]) {
          out[y * Stride8(w) + x] = k;
          break;
        }
      }
    }
  }
}

// Error diffusion: three rows of accumulators per channel moved up after every row, the
// nearest of the 16 patterns by squared distance.
void LiteralDiffusion(const Bytes& in, Bytes& out, int32_t w, int32_t h) {
  // Weights for columns x - 2 to x + 2 of this row and the next two. They sum to 48, the divisor
  // used on reading. The zeros in the first row keep error away from pixels already done.
  static constexpr int32_t kKernel[3][5] = {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}};
  // Two spare cells on each side take the error that falls outside the image, so the spreading
  // loop needs no edge test; those cells are never read as pixels.
  const size_t e = static_cast<size_t>(w) + 4;
  std::vector<int32_t> acc(9 * e, 0);
  auto at = [&](int c, int r) { return acc.data() + (3 * c + r) * e; };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int32_t a[3];
      // The division is applied to the gathered sum, not to each share, and truncates towards
      // zero. The result is not clamped, so it may leave 0 to 255.
      for (int c = 0; c < 3; ++c) a[c] = in[y * Stride24(w) + 3 * x + c] + at(c, 0)[x + 2] / 48;
      int32_t best = 999999, index = 0;
      for (int32_t k = 0; k < 16; ++k) {
        const int32_t db = a[0] - kSteps[k][0] * 255, dg = a[1] - kSteps[k][1] * 255,
                      dr = a[2] - kSteps[k][2] * 85;
        const int32_t d = dg * dg + dr * dr + db * db;
        // The strict comparison leaves a tie with the lower index. A first pixel of grey 128 picks
        // pattern 13 (255, 255, 170); its blue error of -127 passes 7 * -127 / 48 = -18 to the
        // right, and the next pixel picks pattern 2.
        if (d < best) {
          best = d;
          index = k;
        }
      }
      const int32_t chosen[3] = {kSteps[index][0] * 255, kSteps[index][1] * 255,
                                 kSteps[index][2] * 85};
      for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
          for (int j = 0; j < 5; ++j) at(c, r)[x + j] += kKernel[r][j] * (a[c] - chosen[c]);
        }
      }
      out[y * Stride8(w) + x] = static_cast<uint8_t>(index);
    }
    // The order matters: each row is copied up before it is overwritten, and the last one is
    // cleared to start collecting for a new row.
    for (int c = 0; c < 3; ++c) {
      std::copy_n(at(c, 1), e, at(c, 0));
      std::copy_n(at(c, 2), e, at(c, 1));
      std::fill_n(at(c, 2), e, 0);
    }
  }
}

// The whole conversion of a 24-bit file of the requested size, colours red (one) or red and
// blue (two, blue first as the darker).
Bytes LiteralLogo(const Bytes& file, int32_t w, int32_t h, int32_t halftone, int32_t brightness,
                  bool twoColours) {
  const size_t s = Stride24(w);
  Bytes pixels(file.begin() + 54, file.begin() + 54 + s * h);
  ApplyBrightnessCurve(brightness, w, h, s, pixels.data());
  Bytes work(pixels.size(), 0);
  AutoLevels(pixels.data(), work.data(), w, h, s);
  pixels = work;
  if (halftone == 0) {
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = &pixels[y * s + 3 * x];
        // The weights sum to 127, so the level stays within 0 to 15: white gives 32385 >> 11 = 15
        // and grey 128 gives 7. Writing in place works because the index never passes the pixel
        // being read.
        pixels[y * Stride8(w) + x] = static_cast<uint8_t>((38 * p[2] + 75 * p[1] + 14 * p[0]) >> 11);
      }
    }
  } else {
    work = pixels;  // the work block holds the levelled image
    if (halftone == 1) {
      LiteralDither(pixels, work, w, h);
    } else {
      LiteralDiffusion(pixels, work, w, h);
    }
    pixels = work;
  }

  // From here `pixels` holds one value of 0 to 15 per pixel in rows of `l` bytes; `p` is the row
  // length of the 1-bit form, 4 bytes for a width of 13.
  const size_t l = Stride8(w);
  const size_t p = ((static_cast<size_t>(w) + 7) / 8 + 3) & ~size_t{3};
  const size_t offBits = twoColours ? 66 : 62;
  const size_t rowBytes = twoColours ? l : p;
  Bytes out(offBits + rowBytes * h, 0);
  // Stores the low byte first, as BMP headers do. Fields not put here stay zero from the buffer's
  // construction.
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 0x4D42, 2);
  put(2, static_cast<uint32_t>(out.size()), 4);
  put(10, static_cast<uint32_t>(offBits), 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, twoColours ? 8 : 1, 2);
  put(34, static_cast<uint32_t>(rowBytes * h), 4);
  put(46, twoColours ? 3 : 2, 4);
  put(50, twoColours ? 3 : 2, 4);
  // Entries are blue, green, red. The threshold's output values index this list directly, so white
  // must come last.
  const std::vector<Rgb> palette = twoColours
                                       ? std::vector<Rgb>{{255, 0, 0}, {0, 0, 255}, {255, 255, 255}}
                                       : std::vector<Rgb>{{0, 0, 255}, {255, 255, 255}};
  for (size_t i = 0; i < palette.size(); ++i) {
    out[54 + 4 * i] = palette[i].b;
    out[55 + 4 * i] = palette[i].g;
    out[56 + 4 * i] = palette[i].r;
  }
  Bytes values(l * h, 0);
  ThresholdBlocks(w, h, l, pixels.data(), values.data(), twoColours ? 3 : 2);
  for (int32_t y = 0; y < h; ++y) {
    size_t at = offBits + y * rowBytes;
    uint8_t mask = 0x80;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t v = values[y * l + x];
      if (twoColours) {
        out[at + x] = v;
        continue;
      }
      // Only value 1, white, sets a bit. A width of 13 fills one byte and the top five bits of the
      // next, leaving the padding zero.
      if (v == 1) out[at] |= mask;
      if ((x + 1) % 8 == 0) {
        ++at;
        mask = 0x80;
      } else {
        mask = static_cast<uint8_t>(mask >> 1);
      }
    }
  }
  return out;
}

TEST(LogoPipelineReference, FilesEqualTheLiteralSteps) {
  test::TempDir dir;
  const std::string source = dir.File("in.bmp");
  const std::string destination = dir.File("out.bmp");
  uint32_t seed = 31;
  // A fixed seed and unsigned wraparound give the same sizes and images on every run, so a failure
  // can be repeated. The braced lists that call it evaluate left to right, which keeps the
  // sequence fixed.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  struct Size {
    int32_t width, height;
  };
  std::vector<Size> sizes = {{1, 1}, {2, 5}, {3, 3}, {5, 2}, {8, 8}, {13, 7}, {42, 42}, {43, 44},
                             {90, 50}, {130, 85}};
  for (int i = 0; i < 6; ++i) {
    sizes.push_back({static_cast<int32_t>(1 + next() % 200), static_cast<int32_t>(1 + next() % 120)});
  }
  int run = 0;
  for (const Size size : sizes) {
    const int32_t w = size.width, h = size.height;
    const uint32_t lo = next() % 120, span = 20 + next() % 136;
    // Each file already has the requested size, since the literal steps include no resampling.
    const std::vector<Bytes> files = {
        test::Make24(w, h, [&](int32_t, int32_t) {
          return Rgb{static_cast<uint8_t>(next()), static_cast<uint8_t>(next()),
                     static_cast<uint8_t>(next())};
        }),
        // Smooth and narrow: auto-levels stretches it, blocks get their own thresholds.
        test::Make24(w, h, [&](int32_t x, int32_t y) {
          return Rgb{static_cast<uint8_t>(lo + (x * span) / (w + 1)),
                     static_cast<uint8_t>(lo + (y * span) / (h + 1)),
                     static_cast<uint8_t>(lo + ((x / 9 + y / 7) % 3) * span / 3)};
        }),
        // Hard edges of black and white.
        test::Make24(w, h, [&](int32_t x, int32_t y) {
          return (x / 5 + y / 3) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        })};
    for (const Bytes& file : files) {
      test::WriteFileBytes(source, file);
      for (int32_t halftone = 0; halftone <= 2; ++halftone) {
        for (const bool two : {false, true}) {
          // Every brightness level in turn over the runs, and all of them on the first image.
          for (int32_t brightness = 1; brightness <= 5; ++brightness) {
            // Later images take one level per combination: run 1 with halftone 0 and one colour
            // takes 1 + 1 % 5 = 2.
            if (run > 0 && brightness != 1 + (run + halftone + two) % 5) continue;
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", halftone " << halftone
                                            << ", colours " << (two ? 2 : 1) << ", brightness "
                                            << brightness);
            // Red is passed first although blue leads the expected palette, so the command's own
            // ordering is tested too; with a count of 1 only red is used.
            const uint32_t colors[2] = {0xFF, 0xFF0000};
            LogoImgParam param{};
            param.width = w;
            param.height = h;
            param.colorCount = two ? 2 : 1;
            param.colors = colors;
            param.halftone = halftone;
            param.brightness = brightness;
            ASSERT_EQ(test::Call(QORLogoImgProc, source, param, destination), LOGOIMG_SUCCESS);
            EXPECT_EQ(test::ReadFileBytes(destination),
                      LiteralLogo(file, w, h, halftone, brightness, two));
          }
        }
      }
      ++run;
    }
  }
}

}  // namespace
}  // namespace dedovezir
