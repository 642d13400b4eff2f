// The words every front end takes from its users, defined once: colour names, halftone
// names, printer formats and their keys, the defaults, and the size of a logo given by one
// side. The command line, Python and JavaScript read these tables; none keeps a copy.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "api/logo_api.h"
#include "host/failure.h"
#include "host/source_formats.h"
#include "printer/printer_encoder.h"

namespace dedovezir::host {

struct NamedColor {
  const char* name;
  uint32_t value;  // 0x00BBGGRR
};

// black, white, red, green, blue.
std::span<const NamedColor> ColorNames();

// A colour by name or as hexadecimal "0x" with 1 to 8 digits (0x00BBGGRR, red in the low byte).
std::optional<uint32_t> ParseColor(std::string_view text);

// Black, red, green and blue print as themselves in a logo; every other colour prints as
// black.
bool PrintsAsItself(uint32_t color);

// Which road a halftone method takes. The exports' methods (grey, dither, diffusion: the
// LOGOIMG_HALFTONE_* values 0, 1, 2) reduce the picture to 16 levels and threshold them block
// by block, exactly as the exports do. The tone-keeping methods (values from
// kFirstToneHalftone on, which the exports refuse) size the picture by blending, take its
// grey, tone curve and inks as host/tone_logo.h says, and place each dot so that the tones
// survive; they write the same logo bitmaps.
enum class HalftonePipeline { kExport, kTone };

struct HalftoneName {
  const char* name;  // "dither"
  int32_t value;     // LOGOIMG_HALFTONE_ORDERED_DITHER
  const char* summary;
  HalftonePipeline pipeline = HalftonePipeline::kExport;
};

// The first value of the tone-keeping methods, past every LOGOIMG_HALFTONE_* value.
constexpr int32_t kFirstToneHalftone = 16;

// grey, dither, diffusion, then the tone-keeping methods, in the order of their values.
std::span<const HalftoneName> Halftones();

// True for the value of a tone-keeping method in the table.
bool IsToneHalftone(int32_t value);

// A method by name or by its number ("1").
std::optional<int32_t> ParseHalftone(std::string_view text);

// "grey, dither, ... or dbs (or 0, 1, ... or 21)".
std::string HalftoneChoices();

// "escpos-raster, escpos-column, ... or zpl".
std::string PrinterFormatNames();

// The tone settings of the tone-keeping methods (host/tone_logo.h), which the exports'
// methods do not read. gamma: the ink cover of a grey v is 1 - (v / 255)^(gamma / 100), in
// hundredths from kMinGamma to kMaxGamma; 100 (the default) is cover equal to darkness,
// kLinearLightGamma is linear light, below 100 lightens the mid-tones against dot gain.
// stretch: one levels stretch for all three channels (the darkest channel value to 0, the
// lightest to 255), so that colours keep their relations; off by default, as it changes tones.
constexpr int32_t kDefaultGamma = 100;
constexpr int32_t kMinGamma = 25;
constexpr int32_t kMaxGamma = 400;
constexpr int32_t kLinearLightGamma = 220;
constexpr bool kDefaultStretch = false;

struct ToneOptions {
  int32_t gamma = kDefaultGamma;
  bool stretch = kDefaultStretch;
};

// A refusal (ParamError, by option) of tone settings out of range, in words.
std::optional<Failure> CheckToneOptions(const ToneOptions& tone);

// The front ends' method: dbs, which keeps the tones of logos best (bench/RESULTS.md). The
// exports take the method from the record and have no default.
constexpr int32_t kDefaultHalftone = kFirstToneHalftone + 5;
constexpr int32_t kDefaultBrightness = 3;
constexpr uint32_t kDefaultColor = 0x000000;        // black
constexpr uint32_t kDefaultSecondColor = 0x0000FF;  // red, the second colour of two-colour paper

// A printer format by name and its key: an unknown format, a key for a format that stores
// nothing, and a key outside the rule are refused (ParamError, by option). No key: the
// default key.
Result<printer::EncodeOptions> PrinterOptions(std::string_view format,
                                              std::optional<std::string_view> key);

// A key by itself, for the command that prints a stored logo.
Result<printer::NvKey> StoredLogoKey(std::optional<std::string_view> key);

// The size of a logo: both sides as given; one side given, the other in the picture's own
// proportions (rounded half up, at least 1); neither, the picture's own size. Refused (by
// option) when the side made does not fit a bitmap's 32-bit size. Given sides are 1 to
// 2^31 - 1.
Result<PictureSize> LogoSize(std::optional<int32_t> width, std::optional<int32_t> height,
                             PictureSize own);

}  // namespace dedovezir::host
