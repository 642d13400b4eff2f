#include <cstdio>

#include "cli.h"

namespace logoimg {

namespace {
constexpr const char* kHelp =
    "Usage: logoimg brightness [--level N] SRC DST\n"
    "\n"
    "Applies a brightness curve to the bitmap SRC, then auto-levels, and writes it to DST\n"
    "as a 24-bit bitmap of the same size. Levels 1 and 2 lighten the mid-tones (1 the\n"
    "most), 3 leaves them unchanged, 4 and 5 darken them (5 the most); black and white\n"
    "stay as they are. Auto-levels then stretches each colour channel on its own so that\n"
    "its darkest value becomes 0 and its lightest 255 (the full range).\n"
    "\n"
    "Options:\n"
    "  --level N    brightness level, 1 to 5 (default 3)\n"
    "  --help       show this text\n";
}  // namespace

int RunBrightness(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, {"level"}, options, error)) {
    return UsageError("brightness", error);
  }
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("brightness", "expected SRC and DST");
  std::optional<int32_t> level = 3;
  if (options.values.count("level") && !(level = ParseInt(options.values["level"], 1, 5))) {
    return UsageError("brightness", "--level must be a whole number from 1 to 5");
  }
  LogoImgParam param{};
  param.brightness = *level;
  return RunExport(QORLogoImgBrightness, options.positional[0], param, options.positional[1]);
}

}  // namespace logoimg
