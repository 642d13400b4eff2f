// PNG sources of the logoimg commands: every colour type and bit depth gives what a BMP
// source of the same pixels gives, a broken PNG is refused in the decoder's words, and no
// command makes a temporary file.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/png_builder.h"

namespace dedovezir::test {
namespace {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The values go into IHDR unchanged, so they must stay the numbers the PNG format assigns to these
// types.
enum ColourType : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

// Describes a test image without holding its pixels: Sample computes them from the position, so
// the encoder and the reference work from the same picture.
struct PngCase {
  const char* name;
  uint8_t colourType;
  uint8_t depth;
  bool interlaced = false;
  bool transparency = false;  // tRNS: a colour key (grey, RGB) or palette alphas
};

// GoogleTest finds this by argument-dependent lookup and prints the name on failure, where it
// would otherwise dump the struct's bytes.
void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

constexpr uint32_t kWidth = 13;  // not a multiple of 8: packed rows end inside a byte
constexpr uint32_t kHeight = 7;  // with the width, every interlace pass holds pixels

// The default covers grey and palette images, which store one sample per pixel, a level or an
// index.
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
  // Any fixed mixture of position and channel would do. At (1, 0) channel 0 gives 7 * 37 = 259,
  // which is stored as 3 at depth 8, as 0x0303 at depth 16 and as 1 at depth 1.
  const uint32_t h = (x * 7 + y * 13 + static_cast<uint32_t>(ch) * 29 + x * y * 3) * 37 +
                     static_cast<uint32_t>(ch);
  // The remainder keeps each index inside the palette, since an index past its end would make the
  // PNG invalid.
  if (c.colourType == kPalette) return static_cast<uint16_t>(h % PaletteSize(c));
  if (c.depth == 16) return static_cast<uint16_t>((h & 0xFF) * 257);
  // The mask keeps the value within `depth` bits, which PackRows relies on when it joins samples
  // with a plain OR.
  return static_cast<uint16_t>(h & ((1u << c.depth) - 1));
}

// The casts wrap modulo 256: entry 2 is 113, 205 and 258 - 256 = 2. The multipliers are odd, so no
// two of the 256 entries share a colour and a wrong index cannot hide behind an equal one.
std::array<uint8_t, 3> PaletteEntry(uint32_t i) {
  return {static_cast<uint8_t>(i * 53 + 7), static_cast<uint8_t>(i * 101 + 3),
          static_cast<uint8_t>(i * 29 + 200)};
}

// tRNS of a palette: every entry but the last has an alpha (later ones are opaque).
uint32_t PaletteAlphaCount(const PngCase& c) { return PaletteSize(c) - 1; }
// Entry 0 is fully transparent, entry 1 has alpha 110 and entry 3 wraps from 304 to 48. A
// two-colour palette lists only entry 0, so its other colour is opaque.
uint8_t PaletteAlpha(uint32_t i) { return i == 0 ? 0 : static_cast<uint8_t>(i * 97 + 13); }

// The colour key of grey and RGB images is the pixel at (1, 0), so some pixels match it.
std::vector<uint16_t> ColourKey(const PngCase& c) {
  // The key holds stored samples, not values reduced to 8 bits. For 8-bit RGB it is 3, 53, 103.
  std::vector<uint16_t> key;
  for (int ch = 0; ch < Channels(c.colourType); ++ch) key.push_back(Sample(c, 1, 0, ch));
  return key;
}

// Gives the scanlines, before compression, of the pixels x0, x0 + dx and so on in the rows y0, y0
// + dy and so on; 0, 0, 1, 1 takes the whole picture. A row gets its filter byte even if it holds
// no pixels, while PNG leaves empty passes out entirely, so the picture must be large enough to
// give each pass some.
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
          // PNG stores 16-bit samples high byte first.
          raw.push_back(static_cast<uint8_t>(v >> 8));
          raw.push_back(static_cast<uint8_t>(v));
        } else if (c.depth == 8) {
          raw.push_back(static_cast<uint8_t>(v));
        } else {
          // Samples fill a byte from its high bits down: at depth 4, 3 followed by 10 gives 0x3A.
          // Depths 1, 2 and 4 divide 8, so the count reaches exactly 8 and no sample is split
          // between bytes.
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
    // Each row starts on a byte boundary, so a part-filled byte is flushed here with its samples
    // moved to the top. At depth 1 a full row of 13 leaves 5 bits, shifted left by 3.
    if (count > 0) raw.push_back(static_cast<uint8_t>(bits << (8 - count)));
  }
  return raw;
}

// The order of the chunks matters: PLTE has to come before tRNS, and both before IDAT, or a
// decoder may reject the file.
Bytes EncodePng(const PngCase& c) {
  Bytes png(std::begin(kPngSignature), std::end(kPngSignature));
  Bytes ihdr;
  PutBe32(ihdr, kWidth);
  PutBe32(ihdr, kHeight);
  // After the size come depth, colour type, compression method 0, filter method 0 and the
  // interlace method, where 1 means Adam7.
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
      // A colour key takes two bytes per channel at any depth, so the 8-bit RGB key 3, 53, 103 is
      // written as 00 03 00 35 00 67.
      for (uint16_t v : ColourKey(c)) {
        trns.push_back(static_cast<uint8_t>(v >> 8));
        trns.push_back(static_cast<uint8_t>(v));
      }
    }
    AppendChunk(png, "tRNS", trns);
  }
  Bytes raw;
  if (c.interlaced) {
    // The Adam7 passes as first column, first row, column step and row step. In the 13 x 7 picture
    // the first pass holds columns 0 and 8 of row 0, the last one the whole of rows 1, 3 and 5;
    // together they take each of the 91 pixels once.
    static constexpr uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                               {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                               {0, 1, 1, 2}};
    // The passes are joined into one stream, so they share a single IDAT.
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

// Below 16 bits the largest sample, 1, 3, 15 or 255, divides 255, so the scaling is exact: 2 at
// depth 2 becomes 170, and 8-bit samples stay as they are.
uint8_t To8(const PngCase& c, uint16_t v) {
  return c.depth == 16 ? static_cast<uint8_t>(v >> 8)
                       : static_cast<uint8_t>(v * 255 / ((1u << c.depth) - 1));
}

// Works out the expected pixel from the stored samples without using a decoder. Row 0 is the top
// one, and the alpha is not yet applied to the colour.
Rgba Reference(const PngCase& c, uint32_t x, uint32_t y) {
  std::vector<uint16_t> s;
  for (int ch = 0; ch < Channels(c.colourType); ++ch) s.push_back(Sample(c, x, y, ch));
  // The key is compared with the samples as stored, before To8, and a pixel is transparent only if
  // all its channels match.
  const bool keyed = c.transparency && c.colourType != kPalette && s == ColourKey(c);
  switch (c.colourType) {
    case kGrey: return {To8(c, s[0]), To8(c, s[0]), To8(c, s[0]), keyed ? uint8_t{0} : uint8_t{255}};
    case kRgb: return {To8(c, s[0]), To8(c, s[1]), To8(c, s[2]), keyed ? uint8_t{0} : uint8_t{255}};
    case kGreyAlpha: return {To8(c, s[0]), To8(c, s[0]), To8(c, s[0]), To8(c, s[1])};
    case kRgba: return {To8(c, s[0]), To8(c, s[1]), To8(c, s[2]), To8(c, s[3])};
    default: {
      const auto e = PaletteEntry(s[0]);
      // An index past the end of the tRNS list is opaque. With four colours the list has three
      // alphas, so index 3 gets 255.
      const bool hasAlpha = c.transparency && s[0] < PaletteAlphaCount(c);
      return {e[0], e[1], e[2], hasAlpha ? PaletteAlpha(s[0]) : uint8_t{255}};
    }
  }
}

// Blends one channel over white, with 127 added to round to the nearest value. Colour 60 with
// alpha 110 gives 43575 / 255 = 170.88, hence 171, where plain division would give 170. Alpha 0
// gives 255 and alpha 255 gives the colour itself.
uint8_t OverWhiteReference(uint8_t c, uint8_t a) {
  return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

// The 24-bit bitmap of the same picture, bottom row first.
Bytes EquivalentBmp(const PngCase& c) {
  // Make24 counts rows from the bottom, so its y of 0 asks for PNG row 6. Rgb is filled blue
  // first.
  return Make24(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight), [&](int32_t x, int32_t y) {
    const Rgba p = Reference(c, static_cast<uint32_t>(x), kHeight - 1 - static_cast<uint32_t>(y));
    return Rgb{OverWhiteReference(p.b, p.a), OverWhiteReference(p.g, p.a),
               OverWhiteReference(p.r, p.a)};
  });
}

// Serves both case structs, which need only a `name`. GoogleTest requires these names to be unique
// and made of letters, digits and underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& test) {
  return test.param.name;
}

#if defined(_WIN32)
constexpr const char* kTempVariable = "TMP";
void SetVariable(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }
// On Windows an empty value removes the variable.
void UnsetVariable(const char* name) { _putenv_s(name, ""); }
#else
constexpr const char* kTempVariable = "TMPDIR";
void SetVariable(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
void UnsetVariable(const char* name) { ::unsetenv(name); }
#endif

// Points the system temporary directory at a directory of the test's own, so that a file
// left behind there shows.
class PngSourceTest : public testing::Test {
 protected:
  void SetUp() override {
#if !defined(DEDOVEZIR_HAVE_SPNG)
    GTEST_SKIP() << "logoimg is built without PNG support";
#endif
    // The value is copied into a string before the variable changes, because the pointer from
    // getenv may not outlive that change.
    if (const char* old = std::getenv(kTempVariable)) savedTmpdir_ = old;
    SetVariable(kTempVariable, tmp_.path().string());
  }
  void TearDown() override {
    if (savedTmpdir_) {
      SetVariable(kTempVariable, *savedTmpdir_);
    } else {
      UnsetVariable(kTempVariable);
    }
  }
  // Sees only what is there at the moment of the call, so the tests ask after the command has
  // returned.
  bool TempDirEmpty() const { return std::filesystem::is_empty(tmp_.path()); }
  // The names in the work directory.
  std::set<std::string> WorkFiles() const {
    // A set, because directory_iterator gives the entries in no particular order.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Both directories are constructed before SetUp changes the variable. They are kept apart so
  // that a test's own inputs and outputs do not count as files left in the temporary directory.
  TempDir work_;
  TempDir tmp_;

 private:
  std::optional<std::string> savedTmpdir_;
};

// ---- Decoding: every colour type and depth.

class PngPixelsTest : public PngSourceTest, public testing::WithParamInterface<PngCase> {};

// Resized to its own size, every pixel is copied: the PNG's output is the equivalent bitmap's.
// Nothing but the outputs is left behind, beside them or in the temporary directory.
TEST_P(PngPixelsTest, ResizesLikeTheEquivalentBitmap) {
  const PngCase& c = GetParam();
  const std::string png = work_.File("in.png");
  const std::string bmp = work_.File("in.bmp");
  // One file holds the stored samples and the other the colours they stand for, both derived from
  // Sample, so a difference in the outputs points at how the PNG was read.
  WriteFileBytes(png, EncodePng(c));
  WriteFileBytes(bmp, EquivalentBmp(c));
  const std::vector<std::string> size = {"--width", std::to_string(kWidth), "--height",
                                         std::to_string(kHeight)};

  ASSERT_EQ(RunTool(logoimg::RunResize, With(size, {png, work_.File("from_png.bmp")})).exit, 0);
  ASSERT_EQ(RunTool(logoimg::RunResize, With(size, {bmp, work_.File("from_bmp.bmp")})).exit, 0);
  const auto fromPng = ReadFileBytes(work_.File("from_png.bmp"));
  const auto fromBmp = ReadFileBytes(work_.File("from_bmp.bmp"));
  // Stops the test if either output is missing, before the optionals are dereferenced.
  ASSERT_TRUE(fromPng && fromBmp);
  EXPECT_EQ(*fromPng, *fromBmp);
  EXPECT_EQ(WorkFiles(),
            (std::set<std::string>{"in.png", "in.bmp", "from_png.bmp", "from_bmp.bmp"}));
  EXPECT_TRUE(TempDirEmpty());
}

// The two flags are interlaced and then transparency, so a case with only transparency has to
// spell out the false before it.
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

// The three hidden colours differ, so a reader that ignored alpha would leave black, red and grey
// in the output instead of white.
TEST_F(PngSourceTest, FullyTransparentPictureBecomesWhite) {
  Bytes png(std::begin(kPngSignature), std::end(kPngSignature));
  Bytes ihdr;
  PutBe32(ihdr, 3);
  PutBe32(ihdr, 2);
  ihdr.insert(ihdr.end(), {8, kRgba, 0, 0, 0});
  AppendChunk(png, "IHDR", ihdr);
  // Black, red and a grey, each with alpha 0.
  const Bytes row = {0 /* filter */, 0, 0, 0, 0, 255, 0, 0, 0, 90, 90, 90, 0};
  // The same 13-byte row, a filter byte and three RGBA pixels, serves for both rows.
  Bytes raw = row;
  raw.insert(raw.end(), row.begin(), row.end());
  AppendChunk(png, "IDAT", ZlibStored(raw));
  AppendChunk(png, "IEND", {});
  WriteFileBytes(work_.File("clear.png"), png);

  ASSERT_EQ(RunTool(logoimg::RunResize, {"--width", "3", "--height", "2", work_.File("clear.png"),
                                         work_.File("out.bmp")})
                .exit,
            0);
  const auto out = ReadFileBytes(work_.File("out.bmp"));
  ASSERT_TRUE(out.has_value());
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(*out, x, y), (Rgb{255, 255, 255}));
  }
}

// Without --width and --height a logo takes the picture's own size, which a PNG's header
// gives.
TEST_F(PngSourceTest, ALogoOfAPngTakesItsSizeFromTheHeader) {
  const std::string png = work_.File("in.png");
  WriteFileBytes(png, EncodePng({"Palette4", kPalette, 4}));
  ASSERT_EQ(RunTool(logoimg::RunLogo, {png, work_.File("logo.bmp")}).exit, 0);
  const auto logo = ReadFileBytes(work_.File("logo.bmp"));
  // The two header fields read below end at byte 26, so a shorter file must stop the test here.
  ASSERT_TRUE(logo.has_value() && logo->size() >= 26);
  EXPECT_EQ(I32At(*logo, 18), int32_t{kWidth});
  // A BMP may store a negative height to mark rows that run from top to bottom, so only the
  // magnitude is compared.
  EXPECT_EQ(std::abs(I32At(*logo, 22)), int32_t{kHeight});
}

// A PNG header that claims 20000 x 20000 pixels, over a few bytes of image data: every command
// refuses it from its header with the pixel guard's 52, before anything is decoded or
// written.
TEST_F(PngSourceTest, APngAboveThePixelLimitIsRefusedFromItsHeader) {
  Bytes png(std::begin(kPngSignature), std::end(kPngSignature));
  Bytes ihdr;
  // 20000 x 20000 is 400000000 pixels, four times the limit named in the message.
  PutBe32(ihdr, 20000);
  PutBe32(ihdr, 20000);
  ihdr.insert(ihdr.end(), {8, kGrey, 0, 0, 0});
  AppendChunk(png, "IHDR", ihdr);
  // A single row of this picture would need 20001 bytes, so a command that went on to decode it
  // would fail with a different message.
  AppendChunk(png, "IDAT", ZlibStored(Bytes(100, 0)));
  AppendChunk(png, "IEND", {});
  const std::string source = work_.File("bomb.png");
  WriteFileBytes(source, png);
  const std::string destination = work_.File("out.bmp");
  // The sizes asked for are tiny, so what is refused is the size of the source and not that of the
  // output.
  const std::vector<std::pair<Subcommand, std::vector<std::string>>> commands = {
      {logoimg::RunLogo, {"--width", "5", "--height", "5"}},
      {logoimg::RunResize, {"--width", "5", "--height", "5"}},
      {logoimg::RunBrightness, {}},
      {logoimg::RunEncode, {"--printer", "zpl"}},
  };
  for (const auto& [run, args] : commands) {
    const Outcome outcome = RunTool(run, With(args, {source, destination}));
    EXPECT_EQ(outcome.exit, LOGOIMG_ERR_FORMAT);
    // The text is compared whole, so a change to its wording, the limit or the option's name has
    // to be made here too.
    EXPECT_EQ(outcome.err, "logoimg: the source '" + source +
                               "' is 20000 x 20000 pixels, more than the limit of 100000000; "
                               "--max-pixels N raises it (LOGOIMG_ERR_FORMAT, 52)\n");
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_TRUE(TempDirEmpty());
  }
}

// ---- Broken PNGs: LOGOIMG_ERR_FORMAT in the decoder's words, nothing written.

struct BrokenCase {
  const char* name;
  // A function and not the bytes, so that each file is built only when its test runs.
  Bytes (*make)();
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// The intact picture from which three of the broken ones are made.
Bytes ValidPng() { return EncodePng({"Rgb8", kRgb, 8}); }

Bytes TruncatedInImageData() {
  Bytes png = ValidPng();
  // Signature, IHDR and the start of IDAT take 41 bytes, and the scanlines alone 7 * (1 + 13 * 3)
  // = 280, so half the file ends inside the image data.
  png.resize(png.size() / 2);
  return png;
}

Bytes HeaderChecksumWrong() {
  Bytes png = ValidPng();
  // The offset skips the signature, the chunk's length and type, and its 13 data bytes. Flipping a
  // bit there leaves the header's fields valid, so only the checksum can give the damage away.
  png[8 + 8 + 13] ^= 0x01;  // first byte of the IHDR CRC
  return png;
}

Bytes SignatureOnly() { return Bytes(std::begin(kPngSignature), std::end(kPngSignature)); }

Bytes ImageDataNotDeflate() {
  Bytes png(std::begin(kPngSignature), std::end(kPngSignature));
  Bytes ihdr;
  PutBe32(ihdr, 4);
  PutBe32(ihdr, 4);
  ihdr.insert(ihdr.end(), {8, kGrey, 0, 0, 0});
  AppendChunk(png, "IHDR", ihdr);
  // The header and the order of the chunks are in order; the fault lies in the contents of this
  // one.
  AppendChunk(png, "IDAT", Bytes{0x78, 0x01, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
  AppendChunk(png, "IEND", {});
  return png;
}

Bytes NoImageData() {
  Bytes png = ValidPng();
  // The IHDR chunk is 25 bytes: 4 of length, 4 of type, 13 of data and 4 of CRC. It is copied
  // whole, so its checksum still holds.
  Bytes out(png.begin(), png.begin() + 8 + 25);  // signature and IHDR only
  AppendChunk(out, "IEND", {});
  return out;
}

Bytes PaletteWithoutPlte() {
  Bytes png(std::begin(kPngSignature), std::end(kPngSignature));
  Bytes ihdr;
  PutBe32(ihdr, 2);
  PutBe32(ihdr, 1);
  ihdr.insert(ihdr.end(), {8, kPalette, 0, 0, 0});
  AppendChunk(png, "IHDR", ihdr);
  // A complete row, the filter byte and the indices 0 and 1, so the absent palette is all that is
  // wrong.
  AppendChunk(png, "IDAT", ZlibStored({0, 0, 1}));
  AppendChunk(png, "IEND", {});
  return png;
}

// PngSourceTest derives from plain testing::Test, so the parameter comes in through
// WithParamInterface.
class BrokenPngTest : public PngSourceTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenPngTest, IsAFormatErrorAndWritesNothing) {
  const std::string png = work_.File("broken.png");
  const std::string destination = work_.File("out.bmp");
  WriteFileBytes(png, GetParam().make());

  const Outcome outcome =
      RunTool(logoimg::RunResize, {"--width", "4", "--height", "4", png, destination});
  EXPECT_EQ(outcome.exit, LOGOIMG_ERR_FORMAT);
  const std::string start = "logoimg: the source '" + png + "' is not an intact PNG file (";
  // rfind from position 0 can match only at the very start, so this checks the prefix.
  EXPECT_EQ(outcome.err.rfind(start, 0), 0u) << outcome.err;
  // The message must be longer than its fixed start and end together, which means that some reason
  // stands between them. The reason's wording is the decoder's and is not pinned here.
  EXPECT_GT(outcome.err.size(), start.size() + std::string(") (LOGOIMG_ERR_FORMAT, 52)\n").size())
      << "no reason given: " << outcome.err;
  EXPECT_TRUE(outcome.err.ends_with(") (LOGOIMG_ERR_FORMAT, 52)\n")) << outcome.err;
  // Not even an empty file may be left where the output would have gone.
  EXPECT_FALSE(std::filesystem::exists(destination));
  EXPECT_TRUE(TempDirEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sources, BrokenPngTest,
                         testing::Values(BrokenCase{"TruncatedInImageData", TruncatedInImageData},
                                         BrokenCase{"HeaderChecksumWrong", HeaderChecksumWrong},
                                         BrokenCase{"SignatureOnly", SignatureOnly},
                                         BrokenCase{"ImageDataNotDeflate", ImageDataNotDeflate},
                                         BrokenCase{"NoImageData", NoImageData},
                                         BrokenCase{"PaletteWithoutPlte", PaletteWithoutPlte}),
                         CaseName<BrokenCase>);

}  // namespace
}  // namespace dedovezir::test
