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

struct HalftoneName {
  const char* name;  // "dither"
  int32_t value;     // LOGOIMG_HALFTONE_ORDERED_DITHER
  const char* summary;
};

// grey, dither, diffusion, in the order of their values.
std::span<const HalftoneName> Halftones();

// A method by name or by its number ("1").
std::optional<int32_t> ParseHalftone(std::string_view text);

// "grey, dither or diffusion (or 0, 1, 2)".
std::string HalftoneChoices();

// "escpos-raster, escpos-column, ... or zpl".
std::string PrinterFormatNames();

constexpr int32_t kDefaultHalftone = LOGOIMG_HALFTONE_ORDERED_DITHER;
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
