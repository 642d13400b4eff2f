// The halftone method and the tone settings as a front end's users write them, checked here
// so that the command line, Python and JavaScript accept the same values and refuse the rest
// in the same words, each under its own name of the option ("--gamma", "gamma").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/failure.h"
#include "host/vocabulary.h"

namespace dedovezir::host {

// A method by name or by its number ("dbs", "21"); refused (ParamError, by option) with every
// accepted value.
Result<int32_t> ChooseHalftone(std::string_view text, const std::string& option);

struct NamedGamma {
  const char* name;
  int32_t value;
  const char* summary;
};

// darkness (kDefaultGamma: ink cover equal to darkness) and linear (kLinearLightGamma).
std::span<const NamedGamma> GammaNames();

// The values a stretch is given by: off and on.
constexpr const char* kStretchOff = "off";
constexpr const char* kStretchOn = "on";

// The tone settings as given, as text (nothing: not given): gamma a whole number of
// hundredths from kMinGamma to kMaxGamma or a name of GammaNames, stretch off or on.
struct ToneTexts {
  std::optional<std::string> gamma;
  std::optional<std::string> stretch;
};

// The front end's names of the two settings, for its messages.
struct ToneOptionNames {
  std::string gamma;
  std::string stretch;
};

// The tone settings for `halftone`, the defaults where nothing is given. Refused (ParamError,
// by option, the option named) when a setting is given with a method that does not read it
// (the exports' grey, dither and diffusion), and when a value is not one of those accepted.
Result<ToneOptions> ChooseTone(int32_t halftone, const ToneTexts& given,
                               const ToneOptionNames& names);

}  // namespace dedovezir::host
