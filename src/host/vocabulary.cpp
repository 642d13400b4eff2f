/*
 * Turns the words and numbers a user gives into checked values, and builds the texts that list the
 * choices. Constant tables drive the colour and halftone lookups as well as the halftone list, so
 * a new row reaches both the parser and the text. The colour and halftone parsers answer with an
 * empty optional and leave the message to the caller, while the checks of gamma, format, key and
 * size return a worded failure. Nothing here keeps state between calls, so they may come in any
 * order.
 */
#include "host/vocabulary.h"
#include "platform/word_list.h"

#include <algorithm>
#include <vector>

namespace dedovezir::host {
namespace {

constexpr NamedColor kColors[] = {
    {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0x0000FF},
    {"green", 0x00FF00}, {"blue", 0xFF0000},
};

// White is absent although it has a name in kColors: naming a colour and printing as itself are
// separate questions.
constexpr uint32_t kPrintingColors[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};

// Rows that name no pipeline get kExport from the struct's default, so a tone-keeping row must
// state kTone or IsToneHalftone denies it. The values must stay unique, as lookups stop at the
// first match.
constexpr HalftoneName kHalftones[] = {
    {"grey", LOGOIMG_HALFTONE_GREY, "grey levels by luminance, no pattern"},
    {"dither", LOGOIMG_HALFTONE_ORDERED_DITHER, "ordered 4 x 4 dither over the colour patterns"},
    {"diffusion", LOGOIMG_HALFTONE_ERROR_DIFFUSION,
     "error diffusion to the nearest colour pattern, the error spread over 12 neighbours"},
    {"threshold", kFirstToneHalftone, "each dot the ink nearest to its pixel: line art as drawn",
     HalftonePipeline::kTone},
    {"bayer", kFirstToneHalftone + 1, "ordered 8 x 8 Bayer dither of the tones",
     HalftonePipeline::kTone},
    {"floyd-steinberg", kFirstToneHalftone + 2,
     "Floyd-Steinberg error diffusion of the tones over 4 neighbours, serpentine",
     HalftonePipeline::kTone},
    {"atkinson", kFirstToneHalftone + 3,
     "Atkinson error diffusion: 3/4 of the error over 6 neighbours, crisp, lighter highlights",
     HalftonePipeline::kTone},
    {"jarvis", kFirstToneHalftone + 4,
     "Jarvis-Judice-Ninke error diffusion of the tones over 12 neighbours, serpentine",
     HalftonePipeline::kTone},
    {"dbs", kFirstToneHalftone + 5,
     "Floyd-Steinberg refined by direct binary search: the closest tones and finest detail",
     HalftonePipeline::kTone},
};

std::optional<uint32_t> ParseHex(std::string_view digits) {
  // Eight digits of four bits fill the 32-bit value exactly, so the shift below never drops a
  // digit.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char c : digits) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // For "1a" the value goes from 1 to 1 * 16 + 10 = 26.
    value = value << 4 | digit;
  }
  return value;
}

// "a, b or c".
std::string JoinedChoices(const std::vector<std::string>& names) {
  return platform::JoinedWords(names);
}

Failure ByOption(std::string message) { return {Status::ParamError, std::move(message), true}; }

// given x ownOther / ownGiven, rounded half up, at least 1; both factors are at most
// 2^31 - 1, so the products fit 64 bits.
Result<int32_t> InProportion(int64_t given, int64_t ownGiven, int64_t ownOther,
                             const char* givenName, const char* otherName) {
  // Tested before the division below. This is a fault of the picture and not of an option, hence
  // FormatError.
  if (ownGiven <= 0 || ownOther <= 0) {
    return Failure{Status::FormatError, "the picture has no size to keep in proportion"};
  }
  // Adding half the divisor before dividing rounds in whole numbers. Width 100 for a 300 x 200
  // picture gives (40000 + 300) / 600 = 67; width 1 for a 1000 x 10 picture gives 1020 / 2000 = 0,
  // which is raised to 1.
  const int64_t other = std::max<int64_t>(1, (2 * given * ownOther + ownGiven) / (2 * ownGiven));
  // Must precede the narrowing cast, which would otherwise change the value.
  if (other > INT32_MAX) {
    return ByOption(std::string("a ") + givenName + " of " + std::to_string(given) +
                    " in this picture's proportions makes the " + otherName +
                    " more than 2147483647; give both the width and the height");
  }
  return static_cast<int32_t>(other);
}

}  // namespace

std::span<const NamedColor> ColorNames() { return kColors; }

std::optional<uint32_t> ParseColor(std::string_view text) {
  // Names match exactly, case included: "Red" is no name and, lacking the 0x prefix, is refused.
  for (const NamedColor& color : kColors) {
    if (text == color.name) return color.value;
  }
  // The length test comes first, so both prefix characters exist when read, and a bare "0x" is
  // refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.substr(2));
  }
  return std::nullopt;
}

bool PrintsAsItself(uint32_t color) {
  for (const uint32_t printing : kPrintingColors) {
    if (color == printing) return true;
  }
  return false;
}

std::span<const HalftoneName> Halftones() { return kHalftones; }

// A number past the last row, such as 22, is false too: the table decides, not the range.
bool IsToneHalftone(int32_t value) {
  for (const HalftoneName& halftone : kHalftones) {
    if (halftone.value == value) return halftone.pipeline == HalftonePipeline::kTone;
  }
  return false;
}

std::optional<Failure> CheckToneOptions(const ToneOptions& tone) {
  // Both limits are themselves allowed. The stretch flag needs no check, as either value is valid.
  if (tone.gamma < kMinGamma || tone.gamma > kMaxGamma) {
    return ByOption("the gamma must be " + std::to_string(kMinGamma) + " to " +
                    std::to_string(kMaxGamma) + " (hundredths: " + std::to_string(kDefaultGamma) +
                    " ink cover equal to darkness, " + std::to_string(kLinearLightGamma) +
                    " linear light), not " + std::to_string(tone.gamma));
  }
  return std::nullopt;
}

std::optional<int32_t> ParseHalftone(std::string_view text) {
  for (const HalftoneName& halftone : kHalftones) {
    // The number is compared as text, so "1" matches but "01" and "+1" do not.
    if (text == halftone.name || text == std::to_string(halftone.value)) return halftone.value;
  }
  return std::nullopt;
}

std::string HalftoneChoices() {
  std::vector<std::string> names, numbers;
  for (const HalftoneName& halftone : kHalftones) {
    names.emplace_back(halftone.name);
    numbers.push_back(std::to_string(halftone.value));
  }
  return JoinedChoices(names) + " (or " + JoinedChoices(numbers) + ")";
}

std::string PrinterFormatNames() {
  std::vector<std::string> names;
  for (const printer::FormatRow& row : printer::Formats()) names.emplace_back(row.name);
  return JoinedChoices(names);
}

Result<printer::EncodeOptions> PrinterOptions(std::string_view format,
                                              std::optional<std::string_view> key) {
  printer::EncodeOptions options;
  options.format = printer::FindFormat(format);
  if (options.format == nullptr) {
    return ByOption("unknown printer format '" + std::string(format) + "' (" +
                    PrinterFormatNames() + ")");
  }
  // The format is settled first because whether a key is allowed depends on its row.
  if (key) {
    if (!options.format->takesKey) {
      std::vector<std::string> keyed;
      for (const printer::FormatRow& row : printer::Formats()) {
        if (row.takesKey) keyed.emplace_back(row.name);
      }
      return ByOption("a key applies to the printer format " + JoinedChoices(keyed) + " only");
    }
    Result<printer::NvKey> parsed = StoredLogoKey(key);
    if (!parsed) return parsed.failure();
    options.key = *parsed;
  }
  return options;
}

Result<printer::NvKey> StoredLogoKey(std::optional<std::string_view> key) {
  // Only an absent key takes the default; an empty string is still put to the key rule.
  if (!key) return printer::kDefaultNvKey;
  const std::optional<printer::NvKey> parsed = printer::ParseNvKey(*key);
  if (!parsed) return ByOption(std::string("the key must be ") + printer::kNvKeyRule);
  return *parsed;
}

Result<PictureSize> LogoSize(std::optional<int32_t> width, std::optional<int32_t> height,
                             PictureSize own) {
  // With both sides given the picture's own size is not consulted, so even a picture without a
  // size passes.
  if (width && height) return PictureSize{*width, *height};
  if (width) {
    Result<int32_t> other = InProportion(*width, own.width, own.height, "width", "height");
    if (!other) return other.failure();
    return PictureSize{*width, *other};
  }
  if (height) {
    // The own sides swap places here: height 100 for a 300 x 200 picture gives (60000 + 200) / 400
    // = 150, so 150 x 100.
    Result<int32_t> other = InProportion(*height, own.height, own.width, "height", "width");
    if (!other) return other.failure();
    return PictureSize{*other, *height};
  }
  return own;
}

}  // namespace dedovezir::host
