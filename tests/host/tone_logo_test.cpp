// The tone-keeping methods through the host's jobs: routed by their values, the logo
// bitmap's layout, line art and pure inks kept, the tone settings checked in words, the same
// bytes on every run and platform, and every failed block a memory failure that leaves none.
#include "host/tone_logo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "host/description.h"
#include "host/jobs.h"
#include "host/vocabulary.h"
#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/fault_walk.h"
#include "support/noise.h"

namespace dedovezir::test {
namespace {

constexpr uint32_t kBlackAndRed[2] = {0x000000, 0x0000FF};

// Gradients, noise, a red band and black strokes.
Bytes Picture(int32_t width, int32_t height) {
  Noise noise(11);
  return Make24(width, height, [&](int32_t x, int32_t y) {
    const uint8_t n = noise.Byte();
    if (x % 17 == 3) return Rgb{0, 0, 0};
    if (y < height / 4) return Rgb{40, 40, 230};
    return Rgb{static_cast<uint8_t>(3 * x + n / 8), static_cast<uint8_t>(5 * y + n / 16),
               static_cast<uint8_t>(2 * x + 3 * y)};
  });
}

host::Source Opened(const Bytes& bytes) {
  host::Result<host::Source> source = host::OpenSource(std::span<const uint8_t>(bytes), {});
  EXPECT_TRUE(source) << source.failure().message;
  return std::move(*source);
}

LogoImgParam Param(int32_t width, int32_t height, int32_t colours, int32_t halftone) {
  LogoImgParam param{};
  param.width = width;
  param.height = height;
  param.colorCount = colours;
  param.colors = kBlackAndRed;
  param.halftone = halftone;
  param.brightness = 3;
  return param;
}

Bytes BytesOf(const host::Output& output) {
  return Bytes(output.bytes().begin(), output.bytes().end());
}

host::Result<host::Output> Logo(const Bytes& source, const LogoImgParam& param,
                                const host::ToneOptions& tone = {}) {
  return host::RunJob(Command::Logo, Opened(source), param, tone);
}

uint64_t Fnv(const Bytes& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (const uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::vector<int32_t> ToneValues() {
  std::vector<int32_t> values;
  for (const host::HalftoneName& row : host::Halftones()) {
    if (row.pipeline == host::HalftonePipeline::kTone) values.push_back(row.value);
  }
  return values;
}

// The logo bitmaps of every method, one and two colours, resampled down and up: their
// checksums (a platform that rounds differently shows here) and the same bytes twice.
TEST(ToneLogo, EveryMethodGivesTheSameBytesEveryTime) {
  const Bytes source = Picture(90, 60);
  const struct {
    int32_t value, colours, width, height;
    uint64_t checksum;
  } cases[] = {
      {16, 1, 60, 40, 0x84f9030ae605f7b2ull},
      {17, 1, 60, 40, 0x415714bf82b30f2aull},
      {18, 1, 60, 40, 0xc1f47f747813ef89ull},
      {19, 1, 60, 40, 0xf54e724e16c5c2f1ull},
      {20, 1, 60, 40, 0x48dfea23aa250d14ull},
      {21, 1, 60, 40, 0x8e9e96fb94c4137full},
      {16, 2, 60, 40, 0xec62d845dbe66148ull},
      {17, 2, 60, 40, 0xa80d0669850c485cull},
      {18, 2, 60, 40, 0xe3672147844438e4ull},
      {19, 2, 60, 40, 0x134d0d659313b7c0ull},
      {20, 2, 60, 40, 0xd57a13c8b8c22c44ull},
      {21, 2, 60, 40, 0x591ac99abc47e522ull},
      {21, 1, 131, 77, 0xb79f1a1f4df0ba53ull},
      {18, 2, 131, 77, 0x6f425e3aeb5ede39ull},
  };
  for (const auto& c : cases) {
    const LogoImgParam param = Param(c.width, c.height, c.colours, c.value);
    host::Result<host::Output> first = Logo(source, param);
    host::Result<host::Output> second = Logo(source, param);
    ASSERT_TRUE(first) << first.failure().message;
    ASSERT_TRUE(second);
    const Bytes bytes = BytesOf(*first);
    EXPECT_EQ(bytes, BytesOf(*second));
    EXPECT_EQ(Fnv(bytes), c.checksum) << c.value << " in " << c.colours << ": 0x" << std::hex
                                      << Fnv(bytes);
    EXPECT_EQ(U16At(bytes, bmp::kBiBitCount), c.colours == 1 ? 1 : 8);
    EXPECT_EQ(I32At(bytes, bmp::kBiWidth), c.width);
    EXPECT_EQ(I32At(bytes, bmp::kBiHeight), c.height);
    EXPECT_EQ(U32At(bytes, bmp::kBfSize), bytes.size());
  }
}

// The exports refuse the tone-keeping values as they refuse any unknown method; their own
// methods keep their road.
TEST(ToneLogo, TheExportsRefuseTheToneKeepingValues) {
  const Bytes source = Picture(30, 20);
  for (const int32_t value : ToneValues()) {
    const LogoImgParam param = Param(30, 20, 1, value);
    const host::Result<host::Output> exported =
        host::RunExport(Command::Logo, std::span<const uint8_t>(source), &param);
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.failure().status, Status::ParamError);
  }
  for (const int32_t value : {0, 1, 2}) {
    const LogoImgParam param = Param(30, 20, 2, value);
    const host::Result<host::Output> exported =
        host::RunExport(Command::Logo, std::span<const uint8_t>(source), &param);
    const host::Result<host::Output> job = Logo(source, param, {host::kMaxGamma, true});
    ASSERT_TRUE(exported);
    ASSERT_TRUE(job);
    EXPECT_EQ(BytesOf(*job), BytesOf(*exported));
  }
}

// A black-on-white drawing at the logo's own size comes out exactly, one colour or two.
TEST(ToneLogo, LineArtComesOutAsDrawn) {
  const auto drawn = [](int32_t x, int32_t y) {
    return x == 4 || y == 9 || (x > 20 && x < 31 && y > 2 && y < 7) || (x + y) % 23 == 0;
  };
  const Bytes source = Make24(41, 19, [&](int32_t x, int32_t y) {
    return drawn(x, y) ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  });
  for (const int32_t value : ToneValues()) {
    for (const int32_t colours : {1, 2}) {
      host::Result<host::Output> logo = Logo(source, Param(41, 19, colours, value));
      ASSERT_TRUE(logo);
      const Bytes bytes = BytesOf(*logo);
      const uint32_t offBits = U32At(bytes, bmp::kBfOffBits);
      for (int32_t y = 0; y < 19; ++y) {
        for (int32_t x = 0; x < 41; ++x) {
          const uint8_t entry =
              colours == 1 ? (bytes[offBits + y * 8 + x / 8] >> (7 - x % 8)) & 1
                           : bytes[offBits + y * 44 + x];
          // Black is entry 0; white is entry 1 of the 1-bit form, entry 2 of the 8-bit one.
          ASSERT_EQ(entry, drawn(x, y) ? 0 : colours == 1 ? 1 : 2)
              << value << " in " << colours << " at " << x << ", " << y;
        }
      }
    }
  }
}

// Pure red, black and white bands take red, black and the paper (entries 1, 0, 2).
TEST(ToneLogo, TwoColoursPrintRedRedAndBlackBlack) {
  const Bytes source = Make24(30, 8, [](int32_t x, int32_t) {
    return x < 10 ? Rgb{0, 0, 255} : x < 20 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  });
  for (const int32_t value : ToneValues()) {
    host::Result<host::Output> logo = Logo(source, Param(30, 8, 2, value));
    ASSERT_TRUE(logo);
    const Bytes bytes = BytesOf(*logo);
    const uint32_t offBits = U32At(bytes, bmp::kBfOffBits);
    EXPECT_EQ(PixelAt(bytes, 0, 0).r, 0);  // entry 0: black, the darker colour
    EXPECT_EQ(bytes[bmp::kColorTable + 6], 255);  // entry 1: red
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 30; ++x) {
        ASSERT_EQ(bytes[offBits + y * 32 + x], x < 10 ? 1 : x < 20 ? 0 : 2) << value;
      }
    }
  }
}

TEST(ToneLogo, SettingsOutOfRangeAreRefusedInWords) {
  const Bytes source = Picture(30, 20);
  const host::Result<host::Output> gamma = Logo(source, Param(30, 20, 1, 21), {host::kMinGamma - 1, false});
  ASSERT_FALSE(gamma);
  EXPECT_EQ(gamma.failure().status, Status::ParamError);
  EXPECT_TRUE(gamma.failure().byOption);
  EXPECT_NE(gamma.failure().message.find("the gamma must be 25 to 400"), std::string::npos);
  // The exports' methods do not read it.
  EXPECT_TRUE(Logo(source, Param(30, 20, 1, 1), {host::kMinGamma - 1, false}));
  LogoImgParam param = Param(30, 20, 1, 18);
  for (const int32_t brightness : {0, 6}) {
    param.brightness = brightness;
    const host::Result<host::Output> refused = Logo(source, param);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().status, Status::ParamError);
  }
  param = Param(0, 20, 1, 18);
  EXPECT_EQ(Logo(source, param).status(), Status::ParamError);
  param = Param(30, 20, 1, 18);
  param.colors = nullptr;
  EXPECT_EQ(Logo(source, param).status(), Status::ParamError);
}

// The tone settings change the cover of a mid grey as they say: darkness, linear light, less
// for dot gain; the brightness lightens.
TEST(ToneLogo, GammaAndBrightnessSetTheCover) {
  const Bytes grey = Make24(64, 64, [](int32_t, int32_t) { return Rgb{128, 128, 128}; });
  const auto cover = [&](int32_t gamma, int32_t brightness) {
    LogoImgParam param = Param(64, 64, 1, 18);
    param.brightness = brightness;
    host::Result<host::Output> logo = Logo(grey, param, {gamma, false});
    EXPECT_TRUE(logo);
    const Bytes bytes = BytesOf(*logo);
    int32_t inked = 0;
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        inked += (bytes[U32At(bytes, bmp::kBfOffBits) + y * 8 + x / 8] >> (7 - x % 8) & 1) == 0;
      }
    }
    return inked / 4096.0;
  };
  EXPECT_NEAR(cover(host::kDefaultGamma, 3), 127.0 / 255, 0.005);
  EXPECT_NEAR(cover(host::kLinearLightGamma, 3), 1 - std::pow(128.0 / 255, 2.2), 0.005);
  EXPECT_NEAR(cover(50, 3), 1 - std::sqrt(128.0 / 255), 0.005);
  EXPECT_LT(cover(host::kDefaultGamma, 1), 0.45);
  EXPECT_GT(cover(host::kDefaultGamma, 5), 0.55);
}

TEST(ToneLogo, TheDescriptionListsTheMethodsAndSettings) {
  const std::string text = host::DescribeVocabulary();
  EXPECT_NE(text.find(R"({"name":"grey","value":0,)"), std::string::npos);
  EXPECT_NE(text.find(R"("pipeline":"export")"), std::string::npos);
  EXPECT_NE(text.find(R"({"name":"dbs","value":21,"summary":")"), std::string::npos);
  EXPECT_NE(text.find(R"("pipeline":"tone")"), std::string::npos);
  EXPECT_NE(text.find(R"("tone":{"gamma":{"default":100,"min":25,"max":400,"darkness":100,)"
                      R"("linearLight":220,)"),
            std::string::npos);
  EXPECT_NE(text.find(R"("gamma":100,"stretch":false)"), std::string::npos);
}

// Every allocation and lock of the tone-keeping road fails once in turn: a memory failure
// with words, and no block outlives it.
TEST(ToneLogo, EveryFailedBlockIsAMemoryFailureAndLeavesNothing) {
  const Bytes source = Picture(50, 30);
  for (const int32_t value : {16, 18, 21}) {
    for (const int32_t colours : {1, 2}) {
      for (const auto& [width, height] : {std::pair{50, 30}, std::pair{20, 70}}) {
        SCOPED_TRACE(std::to_string(value) + " " + std::to_string(colours) + " " +
                     std::to_string(width) + "x" + std::to_string(height));
        WalkEveryFailedBlock([&] { return Opened(source); },
                             [&](host::Source opened) {
                               host::Result<host::Output> logo = host::RunJob(
                                   Command::Logo, std::move(opened),
                                   Param(width, height, colours, value));
                               if (!logo) {
                                 EXPECT_EQ(logo.failure().status, Status::MemoryError);
                                 EXPECT_FALSE(logo.failure().message.empty());
                               }
                               return !logo;
                             });
      }
    }
  }
}

}  // namespace
}  // namespace dedovezir::test
