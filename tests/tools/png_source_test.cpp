// PNG sources of the logoimg commands: every colour type and bit depth becomes the 24-bit
// bitmap a BMP source of the same pixels would be, and no temporary file outlives a command.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli.h"
#include "png_source.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir::test {
namespace {

// ---- A small PNG writer, independent of the decoder under test: stored (uncompressed)
// deflate blocks, filter type 0 on every row.

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBe32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBe32(png, static_cast<uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBe32(png, Crc32(typed.data(), typed.size()));
}

Bytes ZlibStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    out.push_back(at + n == raw.size() ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at),
               raw.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(out, (b << 16) | a);
  return out;
}

enum ColourType : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

struct PngCase {
  const char* name;
  uint8_t colourType;
  uint8_t depth;
  bool interlaced = false;
  bool transparency = false;  // tRNS: a colour key (grey, RGB) or palette alphas
};

void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

constexpr uint32_t kWidth = 13;  // not a multiple of 8: packed rows end inside a byte
constexpr uint32_t kHeight = 7;  // with the width, every interlace pass holds pixels

int Channels(uint8_t colourType) {
  switch (colourType) {
    case kRgb: return 3;
    case kGreyAlpha: return 2;
    case kRgba: return 4;
    default: return 1;
  }
}

uint32_t PaletteSize(const PngCase& c) { return c.depth >= 8 ? 256 : 1u << c.depth; }

// The stored sample of channel `ch` at (x, y), PNG row 0 at the top. 16-bit samples repeat
// their high byte in the low one, so any reduction to 8 bits gives that byte.
uint16_t Sample(const PngCase& c, uint32_t x, uint32_t y, int ch) {
  const uint32_t h = (x * 7 + y * 13 + static_cast<uint32_t>(ch) * 29 + x * y * 3) * 37 +
                     static_cast<uint32_t>(ch);
  if (c.colourType == kPalette) return static_cast<uint16_t>(h % PaletteSize(c));
  if (c.depth == 16) return static_cast<uint16_t>((h & 0xFF) * 257);
  return static_cast<uint16_t>(h & ((1u << c.depth) - 1));
}

std::array<uint8_t, 3> PaletteEntry(uint32_t i) {
  return {static_cast<uint8_t>(i * 53 + 7), static_cast<uint8_t>(i * 101 + 3),
          static_cast<uint8_t>(i * 29 + 200)};
}

// tRNS of a palette: every entry but the last has an alpha (later ones are opaque).
uint32_t PaletteAlphaCount(const PngCase& c) { return PaletteSize(c) - 1; }
uint8_t PaletteAlpha(uint32_t i) { return i == 0 ? 0 : static_cast<uint8_t>(i * 97 + 13); }

// The colour key of grey and RGB images is the pixel at (1, 0), so some pixels match it.
std::vector<uint16_t> ColourKey(const PngCase& c) {
  std::vector<uint16_t> key;
  for (int ch = 0; ch < Channels(c.colourType); ++ch) key.push_back(Sample(c, 1, 0, ch));
  return key;
}

Bytes PackRows(const PngCase& c, uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy) {
  Bytes raw;
  const int channels = Channels(c.colourType);
  for (uint32_t y = y0; y < kHeight; y += dy) {
    raw.push_back(0);  // filter type None
    uint32_t bits = 0;
    int count = 0;
    for (uint32_t x = x0; x < kWidth; x += dx) {
      for (int ch = 0; ch < channels; ++ch) {
        const uint16_t v = Sample(c, x, y, ch);
        if (c.depth == 16) {
          raw.push_back(static_cast<uint8_t>(v >> 8));
          raw.push_back(static_cast<uint8_t>(v));
        } else if (c.depth == 8) {
          raw.push_back(static_cast<uint8_t>(v));
        } else {
          bits = (bits << c.depth) | v;
          count += c.depth;
          if (count == 8) {
            raw.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
          }
        }
      }
    }
    if (count > 0) raw.push_back(static_cast<uint8_t>(bits << (8 - count)));
  }
  return raw;
}

Bytes EncodePng(const PngCase& c) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, kWidth);
  PutBe32(ihdr, kHeight);
  ihdr.insert(ihdr.end(), {c.depth, c.colourType, 0, 0, static_cast<uint8_t>(c.interlaced)});
  AppendChunk(png, "IHDR", ihdr);
  if (c.colourType == kPalette) {
    Bytes plte;
    for (uint32_t i = 0; i < PaletteSize(c); ++i) {
      const auto e = PaletteEntry(i);
      plte.insert(plte.end(), e.begin(), e.end());
    }
    AppendChunk(png, "PLTE", plte);
  }
  if (c.transparency) {
    Bytes trns;
    if (c.colourType == kPalette) {
      for (uint32_t i = 0; i < PaletteAlphaCount(c); ++i) trns.push_back(PaletteAlpha(i));
    } else {
      for (uint16_t v : ColourKey(c)) {
        trns.push_back(static_cast<uint8_t>(v >> 8));
        trns.push_back(static_cast<uint8_t>(v));
      }
    }
    AppendChunk(png, "tRNS", trns);
  }
  Bytes raw;
  if (c.interlaced) {
    static constexpr uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                               {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                               {0, 1, 1, 2}};
    for (const auto& p : kPasses) {
      const Bytes pass = PackRows(c, p[0], p[1], p[2], p[3]);
      raw.insert(raw.end(), pass.begin(), pass.end());
    }
  } else {
    raw = PackRows(c, 0, 0, 1, 1);
  }
  AppendChunk(png, "IDAT", ZlibStored(raw));
  AppendChunk(png, "IEND", {});
  return png;
}

// ---- What the pixels mean, read straight from the PNG rules.

struct Rgba {
  uint8_t r, g, b, a;
};

uint8_t To8(const PngCase& c, uint16_t v) {
  return c.depth == 16 ? static_cast<uint8_t>(v >> 8)
                       : static_cast<uint8_t>(v * 255 / ((1u << c.depth) - 1));
}

Rgba Reference(const PngCase& c, uint32_t x, uint32_t y) {
  std::vector<uint16_t> s;
  for (int ch = 0; ch < Channels(c.colourType); ++ch) s.push_back(Sample(c, x, y, ch));
  const bool keyed = c.transparency && c.colourType != kPalette && s == ColourKey(c);
  switch (c.colourType) {
    case kGrey: return {To8(c, s[0]), To8(c, s[0]), To8(c, s[0]), keyed ? uint8_t{0} : uint8_t{255}};
    case kRgb: return {To8(c, s[0]), To8(c, s[1]), To8(c, s[2]), keyed ? uint8_t{0} : uint8_t{255}};
    case kGreyAlpha: return {To8(c, s[0]), To8(c, s[0]), To8(c, s[0]), To8(c, s[1])};
    case kRgba: return {To8(c, s[0]), To8(c, s[1]), To8(c, s[2]), To8(c, s[3])};
    default: {
      const auto e = PaletteEntry(s[0]);
      const bool hasAlpha = c.transparency && s[0] < PaletteAlphaCount(c);
      return {e[0], e[1], e[2], hasAlpha ? PaletteAlpha(s[0]) : uint8_t{255}};
    }
  }
}

uint8_t OverWhiteReference(uint8_t c, uint8_t a) {
  return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

// The 24-bit bitmap of the same picture, bottom row first.
Bytes EquivalentBmp(const PngCase& c) {
  return Make24(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight), [&](int32_t x, int32_t y) {
    const Rgba p = Reference(c, static_cast<uint32_t>(x), kHeight - 1 - static_cast<uint32_t>(y));
    return Rgb{OverWhiteReference(p.b, p.a), OverWhiteReference(p.g, p.a),
               OverWhiteReference(p.r, p.a)};
  });
}

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& test) {
  return test.param.name;
}

LogoImgParam ResizeTo(int32_t width, int32_t height) {
  LogoImgParam param{};
  param.width = width;
  param.height = height;
  return param;
}

// What a spy export saw: the path and bytes of the bitmap the library was given.
struct SpyRecord {
  std::string source;
  std::optional<Bytes> bytes;
  int32_t result = LOGOIMG_SUCCESS;
};
SpyRecord spy;

int32_t LOGOIMG_CALL SpyExport(const LogoImgPathChar* source, const LogoImgParam*,
                               const LogoImgPathChar*) {
  spy.source.clear();
  for (; *source != 0; ++source) spy.source += static_cast<char>(*source);  // ASCII paths
  spy.bytes = ReadFileBytes(spy.source);
  return spy.result;
}

#if defined(_WIN32)
constexpr const char* kTempVariable = "TMP";
void SetVariable(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }
void UnsetVariable(const char* name) { _putenv_s(name, ""); }
#else
constexpr const char* kTempVariable = "TMPDIR";
void SetVariable(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
void UnsetVariable(const char* name) { ::unsetenv(name); }
#endif

// Points the system temporary directory at a directory of the test's own, so that a file
// left behind shows.
class PngSourceTest : public testing::Test {
 protected:
  void SetUp() override {
#if !defined(DEDOVEZIR_HAVE_SPNG)
    GTEST_SKIP() << "logoimg is built without PNG support";
#endif
    if (const char* old = std::getenv(kTempVariable)) savedTmpdir_ = old;
    SetVariable(kTempVariable, tmp_.path().string());
    spy = {};
  }
  void TearDown() override {
    if (savedTmpdir_) {
      SetVariable(kTempVariable, *savedTmpdir_);
    } else {
      UnsetVariable(kTempVariable);
    }
  }
  bool TempDirEmpty() const { return std::filesystem::is_empty(tmp_.path()); }

  TempDir work_;
  TempDir tmp_;

 private:
  std::optional<std::string> savedTmpdir_;
};

// ---- Decoding: every colour type and depth.

class PngPixelsTest : public PngSourceTest, public testing::WithParamInterface<PngCase> {};

TEST_P(PngPixelsTest, ResizesLikeTheEquivalentBitmap) {
  const PngCase& c = GetParam();
  const std::string png = work_.File("in.png");
  const std::string bmp = work_.File("in.bmp");
  WriteFileBytes(png, EncodePng(c));
  WriteFileBytes(bmp, EquivalentBmp(c));
  const LogoImgParam param = ResizeTo(kWidth, kHeight);

  ASSERT_EQ(logoimg::RunExport(QORLogoImgReSize, png, param, work_.File("from_png.bmp")), 0);
  ASSERT_EQ(logoimg::RunExport(QORLogoImgReSize, bmp, param, work_.File("from_bmp.bmp")), 0);
  const auto fromPng = ReadFileBytes(work_.File("from_png.bmp"));
  const auto fromBmp = ReadFileBytes(work_.File("from_bmp.bmp"));
  ASSERT_TRUE(fromPng && fromBmp);
  EXPECT_EQ(*fromPng, *fromBmp);
  EXPECT_TRUE(TempDirEmpty());
}

const PngCase kPngCases[] = {
    {"Grey1", kGrey, 1},
    {"Grey2", kGrey, 2},
    {"Grey4", kGrey, 4},
    {"Grey8", kGrey, 8},
    {"Grey16", kGrey, 16},
    {"Grey8ColourKey", kGrey, 8, false, true},
    {"GreyAlpha8", kGreyAlpha, 8},
    {"GreyAlpha16", kGreyAlpha, 16},
    {"Rgb8", kRgb, 8},
    {"Rgb16", kRgb, 16},
    {"Rgb8ColourKey", kRgb, 8, false, true},
    {"Rgba8", kRgba, 8},
    {"Rgba16", kRgba, 16},
    {"Palette1", kPalette, 1},
    {"Palette2", kPalette, 2},
    {"Palette4", kPalette, 4},
    {"Palette8", kPalette, 8},
    {"Palette1Alpha", kPalette, 1, false, true},
    {"Palette2Alpha", kPalette, 2, false, true},
    {"Palette4Alpha", kPalette, 4, false, true},
    {"Palette8Alpha", kPalette, 8, false, true},
    {"Grey1Interlaced", kGrey, 1, true},
    {"Rgb8Interlaced", kRgb, 8, true},
    {"Rgba16Interlaced", kRgba, 16, true},
    {"Palette4AlphaInterlaced", kPalette, 4, true, true},
};

INSTANTIATE_TEST_SUITE_P(ColourTypesAndDepths, PngPixelsTest, testing::ValuesIn(kPngCases),
                         CaseName<PngCase>);

// ---- The temporary bitmap itself.

TEST_F(PngSourceTest, LibraryGetsABottomUpBitmapInTheTemporaryDirectory) {
  const PngCase c{"Rgba8", kRgba, 8};
  const std::string png = work_.File("in.png");
  WriteFileBytes(png, EncodePng(c));

  EXPECT_EQ(logoimg::RunExport(SpyExport, png, ResizeTo(1, 1), work_.File("out.bmp")), 0);
  ASSERT_TRUE(spy.bytes.has_value());
  EXPECT_EQ(*spy.bytes, EquivalentBmp(c));
  const std::filesystem::path handed(spy.source);
  EXPECT_EQ(handed.parent_path(), tmp_.path());
  EXPECT_EQ(handed.extension(), ".bmp");
  EXPECT_TRUE(TempDirEmpty());
}

TEST_F(PngSourceTest, TemporaryBitmapIsRemovedWhenTheLibraryFails) {
  const std::string png = work_.File("in.png");
  WriteFileBytes(png, EncodePng({"Rgb8", kRgb, 8}));
  spy.result = LOGOIMG_ERR_CREATE;

  EXPECT_EQ(logoimg::RunExport(SpyExport, png, ResizeTo(1, 1), work_.File("out.bmp")),
            LOGOIMG_ERR_CREATE);
  EXPECT_TRUE(spy.bytes.has_value());
  EXPECT_TRUE(TempDirEmpty());
}

TEST_F(PngSourceTest, FullyTransparentPictureBecomesWhite) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, 3);
  PutBe32(ihdr, 2);
  ihdr.insert(ihdr.end(), {8, kRgba, 0, 0, 0});
  AppendChunk(png, "IHDR", ihdr);
  // Black, red and a grey, each with alpha 0.
  const Bytes row = {0 /* filter */, 0, 0, 0, 0, 255, 0, 0, 0, 90, 90, 90, 0};
  Bytes raw = row;
  raw.insert(raw.end(), row.begin(), row.end());
  AppendChunk(png, "IDAT", ZlibStored(raw));
  AppendChunk(png, "IEND", {});
  WriteFileBytes(work_.File("clear.png"), png);

  ASSERT_EQ(logoimg::RunExport(QORLogoImgReSize, work_.File("clear.png"), ResizeTo(3, 2),
                               work_.File("out.bmp")),
            0);
  const auto out = ReadFileBytes(work_.File("out.bmp"));
  ASSERT_TRUE(out.has_value());
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(*out, x, y), (Rgb{255, 255, 255}));
  }
}

TEST_F(PngSourceTest, ExtensionInAnyCaseIsAPngSource) {
  const PngCase c{"Grey8", kGrey, 8};
  const std::string png = work_.File("Logo.PnG");
  WriteFileBytes(png, EncodePng(c));

  EXPECT_EQ(logoimg::RunExport(SpyExport, png, ResizeTo(1, 1), work_.File("out.bmp")), 0);
  ASSERT_TRUE(spy.bytes.has_value());
  EXPECT_EQ(*spy.bytes, EquivalentBmp(c));
}

TEST_F(PngSourceTest, SizeOfAPngSourceComesFromItsHeader) {
  const std::string png = work_.File("in.png");
  WriteFileBytes(png, EncodePng({"Palette4", kPalette, 4}));
  int32_t width = 0;
  int32_t height = 0;
  EXPECT_EQ(logoimg::ReadPngSize(png, width, height), 0);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(int32_t{kWidth}, int32_t{kHeight}));

  // A bitmap's bytes under a PNG name have no PNG header: the source error of the conversion.
  WriteFileBytes(png, Make24(5, 5, [](int32_t, int32_t) { return Rgb{1, 2, 3}; }));
  testing::internal::CaptureStderr();
  EXPECT_EQ(logoimg::ReadPngSize(png, width, height), LOGOIMG_ERR_SOURCE);
  const std::string said = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  EXPECT_EQ(logoimg::RunExport(SpyExport, png, ResizeTo(1, 1), work_.File("out.bmp")),
            LOGOIMG_ERR_SOURCE);
  EXPECT_EQ(said, testing::internal::GetCapturedStderr());
}

// A PNG header that claims 20000 x 20000 pixels, over a few bytes of image data: every command
// refuses it from its header with the pixel guard's 52, before anything is decoded or
// written, and no temporary file is made.
TEST_F(PngSourceTest, APngAboveThePixelLimitIsRefusedFromItsHeader) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, 20000);
  PutBe32(ihdr, 20000);
  ihdr.insert(ihdr.end(), {8, kGrey, 0, 0, 0});
  AppendChunk(png, "IHDR", ihdr);
  AppendChunk(png, "IDAT", ZlibStored(Bytes(100, 0)));
  AppendChunk(png, "IEND", {});
  const std::string source = work_.File("bomb.png");
  WriteFileBytes(source, png);
  const std::string destination = work_.File("out.bmp");
  for (int (*run)(int, char**) : {logoimg::RunLogo, logoimg::RunResize, logoimg::RunBrightness}) {
    std::vector<std::string> args = {"--width", "5", "--height", "5", source, destination};
    if (run == logoimg::RunBrightness) args.erase(args.begin(), args.begin() + 4);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data()), LOGOIMG_ERR_FORMAT);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("20000 x 20000 pixels, more than the limit of 100000000; --max-pixels N"),
              std::string::npos)
        << said;
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_TRUE(TempDirEmpty());
  }
}

// ---- Broken sources: LOGOIMG_ERR_SOURCE, no destination, no temporary file.

struct BrokenCase {
  const char* name;
  Bytes (*make)();
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

Bytes ValidPng() { return EncodePng({"Rgb8", kRgb, 8}); }

Bytes TruncatedInImageData() {
  Bytes png = ValidPng();
  png.resize(png.size() / 2);
  return png;
}

Bytes HeaderChecksumWrong() {
  Bytes png = ValidPng();
  png[8 + 8 + 13] ^= 0x01;  // first byte of the IHDR CRC
  return png;
}

Bytes NotAPng() { return Make24(2, 2, [](int32_t, int32_t) { return Rgb{0, 0, 0}; }); }

Bytes EmptyFile() { return {}; }

Bytes ImageDataNotDeflate() {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, 4);
  PutBe32(ihdr, 4);
  ihdr.insert(ihdr.end(), {8, kGrey, 0, 0, 0});
  AppendChunk(png, "IHDR", ihdr);
  AppendChunk(png, "IDAT", Bytes{0x78, 0x01, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
  AppendChunk(png, "IEND", {});
  return png;
}

Bytes NoImageData() {
  Bytes png = ValidPng();
  Bytes out(png.begin(), png.begin() + 8 + 25);  // signature and IHDR only
  AppendChunk(out, "IEND", {});
  return out;
}

Bytes PaletteWithoutPlte() {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, 2);
  PutBe32(ihdr, 1);
  ihdr.insert(ihdr.end(), {8, kPalette, 0, 0, 0});
  AppendChunk(png, "IHDR", ihdr);
  AppendChunk(png, "IDAT", ZlibStored({0, 0, 1}));
  AppendChunk(png, "IEND", {});
  return png;
}

class BrokenPngTest : public PngSourceTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenPngTest, IsASourceErrorAndLeavesNoFile) {
  const std::string png = work_.File("broken.png");
  const std::string destination = work_.File("out.bmp");
  WriteFileBytes(png, GetParam().make());

  EXPECT_EQ(logoimg::RunExport(QORLogoImgReSize, png, ResizeTo(4, 4), destination),
            LOGOIMG_ERR_SOURCE);
  EXPECT_FALSE(std::filesystem::exists(destination));
  EXPECT_TRUE(TempDirEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sources, BrokenPngTest,
                         testing::Values(BrokenCase{"TruncatedInImageData", TruncatedInImageData},
                                         BrokenCase{"HeaderChecksumWrong", HeaderChecksumWrong},
                                         BrokenCase{"NotAPng", NotAPng},
                                         BrokenCase{"EmptyFile", EmptyFile},
                                         BrokenCase{"ImageDataNotDeflate", ImageDataNotDeflate},
                                         BrokenCase{"NoImageData", NoImageData},
                                         BrokenCase{"PaletteWithoutPlte", PaletteWithoutPlte}),
                         CaseName<BrokenCase>);

TEST_F(PngSourceTest, MissingPngIsASourceError) {
  EXPECT_EQ(logoimg::RunExport(QORLogoImgReSize, work_.File("absent.png"), ResizeTo(4, 4),
                               work_.File("out.bmp")),
            LOGOIMG_ERR_SOURCE);
  EXPECT_TRUE(TempDirEmpty());
}

}  // namespace
}  // namespace dedovezir::test
