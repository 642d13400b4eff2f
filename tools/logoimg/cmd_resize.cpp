#include <cstdio>

#include "cli.h"

namespace logoimg {

namespace {
constexpr const char* kHelp =
    "Usage: logoimg resize --width N --height N SRC DST\n"
    "\n"
    "Resizes the picture SRC to --width x --height pixels and writes it to DST as a 24-bit\n"
    "bitmap.\n"
    "Every output pixel is a copy of one source pixel (no blending), so hard edges and\n"
    "exact colours survive.\n"
    "\n"
    "Options:\n"
    "  --width N    target width in pixels (1 or more)\n"
    "  --height N   target height in pixels (1 or more)\n"
    "  --help       show this text\n";
}  // namespace

int RunResize(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, {"width", "height"}, options, error)) {
    return UsageError("resize", error);
  }
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("resize", "expected SRC and DST");
  std::optional<int32_t> width, height;
  if (!options.values.count("width") || !(width = ParseInt(options.values["width"], 1, INT32_MAX))) {
    return UsageError("resize", "--width must be a whole number of 1 or more");
  }
  if (!options.values.count("height") ||
      !(height = ParseInt(options.values["height"], 1, INT32_MAX))) {
    return UsageError("resize", "--height must be a whole number of 1 or more");
  }
  const std::string& source = options.positional[0];
  const std::string& destination = options.positional[1];
  LogoImgParam param{};
  param.width = *width;
  param.height = *height;
  return RunExport(QORLogoImgReSize, source, param, destination);
}

}  // namespace logoimg
