/*
 * Checks a halftone method and tone settings given as text and returns their values, or a refusal
 * that names the option as the front end calls it. ChooseTone first refuses settings the method
 * does not read, then reads gamma and stretch, and hands the result to CheckToneOptions last. The
 * gamma names and limits in the messages come from the same table and constants that the parsing
 * uses, so the two stay in step.
 */
#include "host/tone_choice.h"

#include <charconv>
#include <string>
#include <vector>

#include "platform/word_list.h"

namespace dedovezir::host {
namespace {

constexpr NamedGamma kGammaNames[] = {
    {"darkness", kDefaultGamma, "ink cover equal to darkness"},
    {"linear", kLinearLightGamma, "linear light"},
};

Failure ByOption(std::string message) { return {Status::ParamError, std::move(message), true}; }

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += "'";
  return quoted;
}

// A method missing from the table is shown by its number, so a message can still be built.
std::string NameOf(int32_t halftone) {
  for (const HalftoneName& row : Halftones()) {
    if (row.value == halftone) return row.name;
  }
  return std::to_string(halftone);
}

std::string ToneMethodNames() {
  std::vector<std::string> names;
  for (const HalftoneName& row : Halftones()) {
    if (row.pipeline == HalftonePipeline::kTone) names.emplace_back(row.name);
  }
  return platform::JoinedWords(names);
}

// Names are compared first and exactly, capitals included. A malformed number and one out of range
// both give nothing, so the caller needs a single message for them.
std::optional<int32_t> GammaOf(std::string_view text) {
  for (const NamedGamma& named : kGammaNames) {
    if (text == named.name) return named.value;
  }
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The parse must reach the end of the text: "1.8" stops at the dot and is refused. A number too
  // large for 32 bits is reported through the error code.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if (value < kMinGamma || value > kMaxGamma) return std::nullopt;
  return value;
}

std::string GammaChoices() {
  std::string choices = "a whole number from ";
  choices += std::to_string(kMinGamma);
  choices += " to ";
  choices += std::to_string(kMaxGamma);
  choices += " (hundredths";
  for (const NamedGamma& named : kGammaNames) {
    choices += "; ";
    choices += std::to_string(named.value);
    choices += " or ";
    choices += named.name;
    choices += ", ";
    choices += named.summary;
  }
  choices += ")";
  return choices;
}

}  // namespace

Result<int32_t> ChooseHalftone(std::string_view text, const std::string& option) {
  if (const std::optional<int32_t> value = ParseHalftone(text)) return *value;
  std::string message = option;
  message += " must be ";
  message += HalftoneChoices();
  message += ", not ";
  message += Quoted(text);
  return ByOption(std::move(message));
}

std::span<const NamedGamma> GammaNames() { return kGammaNames; }

Result<ToneOptions> ChooseTone(int32_t halftone, const ToneTexts& given,
                               const ToneOptionNames& names) {
  if (!IsToneHalftone(halftone)) {
    // When both settings are given, the message speaks of gamma alone. When neither is, a method
    // outside the tone-keeping ones passes and gets the default settings.
    const std::string* option =
        given.gamma ? &names.gamma : given.stretch ? &names.stretch : nullptr;
    if (option != nullptr) {
      std::string message = *option;
      message += " is read by the tone-keeping methods only (";
      message += ToneMethodNames();
      message += "); ";
      message += NameOf(halftone);
      message += " keeps the four C functions' pipeline, which has no such setting: leave ";
      message += *option;
      message += " out or choose one of those methods";
      return ByOption(std::move(message));
    }
  }
  // Starts from the defaults, so a setting that was not given keeps its own.
  ToneOptions tone;
  if (given.gamma) {
    const std::optional<int32_t> gamma = GammaOf(*given.gamma);
    if (!gamma) {
      std::string message = names.gamma;
      message += " must be ";
      message += GammaChoices();
      message += ", not ";
      message += Quoted(*given.gamma);
      return ByOption(std::move(message));
    }
    tone.gamma = *gamma;
  }
  if (given.stretch) {
    // The left side is a std::string, so this compares the text and not the pointers; "On" is
    // refused because case counts.
    if (*given.stretch != kStretchOff && *given.stretch != kStretchOn) {
      std::string message = names.stretch;
      message += " must be ";
      message += kStretchOff;
      message += " or ";
      message += kStretchOn;
      message += ", not ";
      message += Quoted(*given.stretch);
      return ByOption(std::move(message));
    }
    tone.stretch = *given.stretch == kStretchOn;
  }
  // Runs on the combined settings, defaults included, so nothing is returned that this check
  // refuses.
  if (std::optional<Failure> refused = CheckToneOptions(tone)) return *refused;
  return tone;
}

}  // namespace dedovezir::host
