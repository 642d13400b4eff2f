// Bitmaps with an alpha mask through the host's BMP row: a translucent one is laid over white
// exactly as the same picture as a PNG, an opaque or alpha-less one stays byte for byte, the
// exports still read it as opaque, and hostile masks and fields are read without fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bitmap/alpha_bitmap.h"
#include "host/jobs.h"
#include "host/source_formats.h"
#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/fault_walk.h"
#include "support/png_builder.h"

namespace dedovezir::test {
namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// A dark mark with soft edges on a transparent black background: the picture that printed
// its background black.
Rgba Picture(int32_t x, int32_t top) {
  if (x == 0 || top == 0) return {0, 0, 0, 0};
  if (x == 1 || top == 1) return {0x30, 0x10, 0x20, 0x80};
  if (x == 2) return {0x10, 0x60, 0xF0, 0x40};
  return {0x20, 0x40, 0x80, 0xFF};
}
constexpr int32_t kWidth = 7;
constexpr int32_t kHeight = 5;

// How a layout stores a picture's pixel, and what its decoders make of that pixel again.
struct Depth {
  uint32_t (*store)(Rgba);
  Rgba (*read)(Rgba);
};

uint32_t Store32(Rgba p) {
  return uint32_t{p.a} << 24 | uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
}
Rgba Read32(Rgba p) { return p; }
// Four bits of each, scaled back as field * 255 / 15 (= field * 17).
uint32_t Store4444(Rgba p) {
  return uint32_t(p.a >> 4) << 12 | uint32_t(p.r >> 4) << 8 | uint32_t(p.g >> 4) << 4 | (p.b >> 4);
}
Rgba Read4444(Rgba p) {
  const auto v = [](uint8_t c) { return static_cast<uint8_t>((c >> 4) * 17); };
  return {v(p.r), v(p.g), v(p.b), v(p.a)};
}
// Five bits of each colour, scaled back as field * 255 / 31, and one of alpha: set when the
// alpha is at least half.
uint32_t Store1555(Rgba p) {
  return uint32_t(p.a >= 0x80) << 15 | uint32_t(p.r >> 3) << 10 | uint32_t(p.g >> 3) << 5 |
         (p.b >> 3);
}
Rgba Read1555(Rgba p) {
  const auto v = [](uint8_t c) { return static_cast<uint8_t>((c >> 3) * 255 / 31); };
  return {v(p.r), v(p.g), v(p.b), static_cast<uint8_t>(p.a >= 0x80 ? 255 : 0)};
}

constexpr Depth kDepth32{Store32, Read32};
constexpr Depth kDepth4444{Store4444, Read4444};
constexpr Depth kDepth1555{Store1555, Read1555};

AlphaLayout Layout(uint16_t bits, uint32_t infoSize, bool topDown,
                   std::array<uint32_t, 4> masks = {0x00FF0000, 0x0000FF00, 0x000000FF,
                                                    0xFF000000}) {
  AlphaLayout layout;
  layout.bits = bits;
  layout.infoSize = infoSize;
  layout.topDown = topDown;
  for (int m = 0; m < 4; ++m) layout.masks[m] = masks[static_cast<size_t>(m)];
  return layout;
}

Bytes BitmapFile(const AlphaLayout& layout, const Depth& depth,
                 Rgba (*picture)(int32_t, int32_t) = Picture) {
  return MakeAlphaBmp(layout, kWidth, kHeight,
                      [&](int32_t x, int32_t top) { return depth.store(picture(x, top)); });
}

// The picture as its decoders read it, as an RGBA PNG.
Bytes PngFile(const Depth& depth) {
  Bytes rgba;
  for (int32_t top = 0; top < kHeight; ++top) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const Rgba p = depth.read(Picture(x, top));
      rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    }
  }
  return MakeRgbaPng(kWidth, kHeight, rgba);
}

host::Result<host::Source> Open(const Bytes& file) {
  return host::OpenSource(std::span<const uint8_t>(file), {});
}

Bytes BitmapOf(host::Source& source) {
  EXPECT_NE(source.bitmap.Lock(), nullptr);
  Bytes bytes(source.bitmap.data(), source.bitmap.data() + source.bitmap.size());
  source.bitmap.Unlock();
  return bytes;
}

bool HavePng() {
  for (const host::SourceFormat& format : host::SourceFormats()) {
    if (std::string(format.name) == "PNG") return true;
  }
  return false;
}

struct TranslucentCase {
  std::string name;
  AlphaLayout layout;
  Depth depth;
};

class TranslucentBitmapTest : public ::testing::TestWithParam<TranslucentCase> {};

TEST_P(TranslucentBitmapTest, IsLaidOverWhiteAsThePngIs) {
  if (!HavePng()) GTEST_SKIP() << "no PNG reader in this build";
  const TranslucentCase& c = GetParam();
  host::Result<host::Source> bmp = Open(BitmapFile(c.layout, c.depth));
  host::Result<host::Source> png = Open(PngFile(c.depth));
  ASSERT_TRUE(bmp) << bmp.failure().message;
  ASSERT_TRUE(png) << png.failure().message;
  EXPECT_STREQ(bmp->format->name, "BMP");
  EXPECT_EQ(bmp->size.width, kWidth);
  EXPECT_EQ(bmp->size.height, kHeight);
  const Bytes laid = BitmapOf(*bmp);
  EXPECT_EQ(laid, BitmapOf(*png));
  EXPECT_EQ(PixelAt(laid, 0, kHeight - 1), (Rgb{255, 255, 255}));  // the background: white
}

constexpr std::array<uint32_t, 4> k4444 = {0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr std::array<uint32_t, 4> k1555 = {0x7C00, 0x03E0, 0x001F, 0x8000};

INSTANTIATE_TEST_SUITE_P(
    Layouts, TranslucentBitmapTest,
    ::testing::Values(
        TranslucentCase{"Bits32Header56", Layout(32, 56, false), kDepth32},
        TranslucentCase{"Bits32Header108", Layout(32, 108, false), kDepth32},
        TranslucentCase{"Bits32Header124TopDown", Layout(32, 124, true), kDepth32},
        TranslucentCase{"Bits16Argb4444", Layout(16, 56, false, k4444), kDepth4444},
        TranslucentCase{"Bits16Argb1555TopDown", Layout(16, 124, true, k1555),
                        kDepth1555}),
    [](const auto& param) { return param.param.name; });

Rgba Opaque(int32_t x, int32_t top) {
  Rgba p = Picture(x, top);
  p.a = 255;
  return p;
}

struct AsItIsCase {
  std::string name;
  Bytes file;
};

class BitmapAsItIsTest : public ::testing::TestWithParam<AsItIsCase> {};

TEST_P(BitmapAsItIsTest, StaysByteForByte) {
  host::Result<host::Source> source = Open(GetParam().file);
  ASSERT_TRUE(source) << source.failure().message;
  EXPECT_EQ(BitmapOf(*source), GetParam().file);
}

// Files that keep their bytes: opaque ones, and ones whose header gives no alpha (their
// transparent pixels' alpha then plays no part).
INSTANTIATE_TEST_SUITE_P(
    Files, BitmapAsItIsTest,
    ::testing::Values(
        AsItIsCase{"OpaqueWithAlphaMask", BitmapFile(Layout(32, 124, false), kDepth32, Opaque)},
        AsItIsCase{"OpaqueBits16", BitmapFile(Layout(16, 56, true, k4444), kDepth4444, Opaque)},
        AsItIsCase{"Header40", BitmapFile(Layout(32, 40, false), kDepth32)},
        AsItIsCase{"Header52", BitmapFile(Layout(32, 52, false), kDepth32)},
        AsItIsCase{"ZeroAlphaMask",
                   BitmapFile(Layout(32, 124, false, {0xFF0000, 0xFF00, 0xFF, 0}), kDepth32)},
        AsItIsCase{"Uncompressed",
                   [] {
                     AlphaLayout layout = Layout(32, 124, false);
                     layout.compression = 0;
                     return BitmapFile(layout, kDepth32);
                   }()},
        AsItIsCase{"Bits24", Make24(3, 2, [](int32_t x, int32_t y) {
                     return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7};
                   })}),
    [](const auto& param) { return param.param.name; });

// The exports read a bitmap's colours only: the translucent file gives the bytes of the same
// file without its alpha mask, which the host's road lays over white instead.
TEST(BitmapAlpha, TheExportsStillReadEveryBitmapAsOpaque) {
  const Bytes translucent = BitmapFile(Layout(32, 56, false), kDepth32);
  const Bytes noAlpha =
      BitmapFile(Layout(32, 56, false, {0xFF0000, 0xFF00, 0xFF, 0}), kDepth32);
  const uint32_t black[1] = {0};
  LogoImgParam param{};
  param.width = kWidth;
  param.height = kHeight;
  param.colorCount = 1;
  param.colors = black;
  param.halftone = LOGOIMG_HALFTONE_GREY;
  param.brightness = 3;
  for (const Command command : {Command::Logo, Command::Resize, Command::Brightness}) {
    const host::Result<host::Output> mine =
        host::RunExport(command, std::span<const uint8_t>(translucent), &param);
    const host::Result<host::Output> plain =
        host::RunExport(command, std::span<const uint8_t>(noAlpha), &param);
    ASSERT_TRUE(mine && plain);
    const std::span<const uint8_t> a = mine->bytes(), b = plain->bytes();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
  }
  // Through the host's road the background prints nothing.
  host::Result<host::Source> opened = Open(translucent);
  ASSERT_TRUE(opened);
  const host::Result<host::Output> logo = host::RunJob(Command::Logo, std::move(*opened), param);
  ASSERT_TRUE(logo);
  const std::span<const uint8_t> bytes = logo->bytes();
  // The 1-bit logo's bottom row, stored first: its first pixel is the background, index 1.
  const uint32_t rows = bytes[10] | bytes[11] << 8;
  EXPECT_EQ(bytes[rows] & 0x80, 0x80);
}

struct HostileCase {
  std::string name;
  void (*damage)(Bytes&);
};

void PutU32(Bytes& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

class HostileAlphaTest : public ::testing::TestWithParam<HostileCase> {};

// Each damaged file is laid over white, kept as it is, or refused with words; none is read
// beyond its block (the sanitizers' builds), and none leaves a block behind.
TEST_P(HostileAlphaTest, IsReadWithoutFault) {
  const BlockBalance balance;
  Bytes file = BitmapFile(Layout(32, 124, false), kDepth32);
  GetParam().damage(file);
  {
    host::Result<host::Source> source = Open(file);
    if (source) {
      const Bytes bitmap = BitmapOf(*source);
      if (bitmap != file) {  // a classic 24-bit bitmap of the file's length
        EXPECT_EQ(U16At(bitmap, 28), 24);
        EXPECT_EQ(U32At(bitmap, 2), bitmap.size());
      }
    } else {
      EXPECT_EQ(source.failure().status, Status::FormatError);
      EXPECT_FALSE(source.failure().message.empty());
    }
  }
  EXPECT_TRUE(balance.Balanced());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, HostileAlphaTest,
    ::testing::Values(
        HostileCase{"ZeroMask", [](Bytes& f) { PutU32(f, 66, 0); }},
        HostileCase{"AlphaIsRed", [](Bytes& f) { PutU32(f, 66, 0x00FF0000); }},
        HostileCase{"AlphaIsEveryBit", [](Bytes& f) { PutU32(f, 66, 0xFFFFFFFF); }},
        HostileCase{"EveryMaskTheSame",
                    [](Bytes& f) {
                      for (size_t at = 54; at <= 66; at += 4) PutU32(f, at, 0xFF000000);
                    }},
        HostileCase{"OneBitInTheMiddle", [](Bytes& f) { PutU32(f, 66, 0x00010000); }},
        HostileCase{"Bits16MaskAboveThePixel",
                    [](Bytes& f) {
                      f[28] = 16;
                      PutU32(f, 66, 0xFFFF0000);
                    }},
        HostileCase{"Bits16", [](Bytes& f) { f[28] = 16; }},
        HostileCase{"CutInsideTheMask", [](Bytes& f) { f.resize(68); }},
        HostileCase{"CutInsideTheRows", [](Bytes& f) { f.erase(f.end() - 5, f.end()); }},
        HostileCase{"PixelsBeyondTheFile", [](Bytes& f) { PutU32(f, 10, 0xFFFFFFF0); }},
        HostileCase{"PixelsAtTheEnd",
                    [](Bytes& f) { PutU32(f, 10, static_cast<uint32_t>(f.size())); }},
        HostileCase{"TallerThanTheFile", [](Bytes& f) { PutU32(f, 22, 0x7FFFFFFF); }},
        HostileCase{"WiderThanTheFile", [](Bytes& f) { PutU32(f, 18, 0x40000000); }},
        HostileCase{"TopDownTallerThanTheFile", [](Bytes& f) { PutU32(f, 22, 0x80000001); }},
        HostileCase{"HeaderSizeUnknown", [](Bytes& f) { PutU32(f, 14, 200); }}),
    [](const auto& param) { return param.param.name; });

// Every allocation and lock of the road fails once in turn: a memory failure with words, and
// no block outlives it.
TEST(BitmapAlpha, AFailedBlockIsAMemoryFailureAndLeavesNothing) {
  const Bytes file = BitmapFile(Layout(32, 56, false), kDepth32);
  WalkEveryFailedBlock([&] {
    host::Result<host::Source> source = Open(file);
    if (!source) {
      EXPECT_EQ(source.failure().status, Status::MemoryError);
    }
    return !source;
  });
}

}  // namespace
}  // namespace dedovezir::test
