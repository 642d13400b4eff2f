// Small sources that every command accepts, in the layouts the loader treats differently, and
// the parameter records that drive each command down each of its roads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"

namespace dedovezir::test {

// Pure red and pure blue: the print colours the logo recognises, and key colours that the
// sample pictures hold in whole columns, so that the extraction matches some pixels.
inline constexpr uint32_t kSampleColors[2] = {0x0000FF, 0xFF0000};

// Column bands of pure red and pure blue (in the other order for an odd `seed`), then a
// gradient that `seed` shifts, so that an even and an odd seed give two different outputs
// from every command.
inline Rgb SamplePixel(int32_t x, int32_t y, int32_t width, uint8_t seed) {
  const Rgb red{0, 0, 255};
  const Rgb blue{255, 0, 0};
  if (x < width / 3) return seed % 2 == 0 ? red : blue;
  if (x < 2 * width / 3) return seed % 2 == 0 ? blue : red;
  return {static_cast<uint8_t>(seed + 40 * x), static_cast<uint8_t>(seed * 3 + 50 * y),
          static_cast<uint8_t>(90 + seed + 17 * (x + y))};
}

inline Bytes SampleSource24(int32_t width, int32_t height, uint8_t seed) {
  return Make24(width, height,
                [=](int32_t x, int32_t y) { return SamplePixel(x, y, width, seed); });
}

// The same kind of picture with 8 bits per pixel: the loader takes a second block for it.
inline Bytes SampleSource8(int32_t width, int32_t height, uint8_t seed) {
  std::vector<Rgb> palette = {SamplePixel(0, 0, 3, seed), SamplePixel(1, 0, 3, seed)};
  for (int i = 0; i < 14; ++i) {
    palette.push_back({static_cast<uint8_t>(seed + 18 * i), static_cast<uint8_t>(200 - 13 * i),
                       static_cast<uint8_t>(seed * 5 + 9 * i)});
  }
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  Bytes rows(stride * static_cast<size_t>(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t index = static_cast<uint8_t>(2 + (x + 3 * y + seed) % 14);
      if (x < width / 3) index = 0;
      else if (x < 2 * width / 3) index = 1;
      rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] = index;
    }
  }
  BmpHeader header;
  header.width = width;
  header.height = height;
  header.bitCount = 8;
  return MakeBmp(header, ColorTable(palette), rows);
}

inline LogoImgParam LogoParam(int32_t width, int32_t height, int32_t colorCount,
                              int32_t halftone, int32_t brightness = 2) {
  return {width, height, colorCount, kSampleColors, halftone, brightness, 0};
}

inline LogoImgParam ExtractParam(int32_t width, int32_t height, uint32_t pixelFormat,
                                 int32_t colorCount = 2) {
  return {width, height, colorCount, kSampleColors, 0, 0, pixelFormat};
}

inline LogoImgParam SizeParam(int32_t width, int32_t height) {
  return {width, height, 0, nullptr, 0, 0, 0};
}

inline LogoImgParam BrightnessParam(int32_t brightness) {
  return {0, 0, 0, nullptr, 0, brightness, 0};
}

// One call of one export with one record.
struct ExportCall {
  std::string name;
  ExportFn fn;
  LogoImgParam param;
};

// Every command down each of its roads: resize, brightness at two levels, the logo with each
// halftone method and one and two colours (at the size given, so resampled unless the source
// has it), and the extraction in both forms.
inline std::vector<ExportCall> EveryCommand(int32_t width, int32_t height) {
  std::vector<ExportCall> calls = {
      {"resize", QORLogoImgReSize, SizeParam(width, height)},
      {"brightness1", QORLogoImgBrightness, BrightnessParam(1)},
      {"brightness4", QORLogoImgBrightness, BrightnessParam(4)},
      {"extract1bit", QORLogoImgExtractPix, ExtractParam(width, height, 2)},
      {"extract8bit", QORLogoImgExtractPix, ExtractParam(width, height, 256)},
      {"extract8bitOneColour", QORLogoImgExtractPix, ExtractParam(width, height, 256, 1)},
  };
  const char* methods[3] = {"Grey", "Dither", "Diffusion"};
  for (int32_t halftone = 0; halftone < 3; ++halftone) {
    for (int32_t colours = 1; colours <= 2; ++colours) {
      calls.push_back({std::string("logo") + methods[halftone] + std::to_string(colours),
                       QORLogoImgProc, LogoParam(width, height, colours, halftone)});
    }
  }
  return calls;
}

}  // namespace dedovezir::test
