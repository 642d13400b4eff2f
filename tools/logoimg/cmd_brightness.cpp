#include <cstdio>

#include "cli.h"
#include "number_options.h"
#include "source_check.h"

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
    "  --max-pixels N\n"
    "               refuse a source of more than N pixels (default 100000000)\n"
    "  --help       show this text\n";
}  // namespace

int RunBrightness(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, {"level", kMaxPixelsOption}, options, error)) {
    return UsageError("brightness", error);
  }
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("brightness", "expected SRC and DST");
  std::optional<int64_t> level;
  if (!ReadNumberOption(options, "level", 1, 5, level, error)) {
    return UsageError("brightness", error);
  }
  const std::string& source = options.positional[0];
  const std::string& destination = options.positional[1];
  SourceSize size;
  if (const int status = CheckSource("brightness", options, source, destination, size);
      status != 0) {
    return status;
  }
  LogoImgParam param{};
  param.brightness = static_cast<int32_t>(level.value_or(3));
  return RunExport(QORLogoImgBrightness, source, param, destination);
}

}  // namespace logoimg
