/*
 * Carries one resize from the command line to the output: the options are parsed, SRC is read, the
 * picture and its new size go to the host's job runner, and the outcome goes to WriteResult with
 * the target. A step that fails ends the run there, and what its error reporter returns is the
 * command's result. The target is built before SRC is read because ReadSource needs it as well.
 */
#include <cstdio>
#include <utility>

#include "api/logo_api.h"
#include "cli.h"
#include "help_text.h"
#include "host/jobs.h"
#include "number_options.h"

namespace logoimg {

namespace {
std::string Help() {
  return "Usage: logoimg resize --width N --height N SRC DST\n"
         "\n"
         "Resizes the picture SRC to --width x --height pixels and writes it to DST as a 24-bit\n"
         "bitmap.\n"
         "Every output pixel is a copy of one source pixel (no blending), so hard edges and\n"
         "exact colours survive.\n"
         "\n"
         "Options:\n"
         "  --width N    target width in pixels (1 or more)\n"
         "  --height N   target height in pixels (1 or more)\n" +
         MaxPixelsOptionHelp(13) + ForceOptionHelp(13) + "  --help       show this text\n";
}
}  // namespace

int RunResize(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, {"width", "height", kMaxPixelsOption}, options, error)) {
    return UsageError("resize", error);
  }
  if (options.help) {
    std::fputs(Help().c_str(), stdout);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("resize", "expected SRC and DST");
  int64_t width = 0;
  int64_t height = 0;
  // The || stops at the first bad option, so the error is about the width when both are bad. The
  // upper bound INT32_MAX is what makes the casts to int32_t below lossless.
  if (!ReadRequiredNumberOption(options, "width", 1, INT32_MAX, width, error) ||
      !ReadRequiredNumberOption(options, "height", 1, INT32_MAX, height, error)) {
    return UsageError("resize", error);
  }
  const std::string& source = options.positional[0];
  const Target target{options.positional[1], host::OutputKind::kBitmap, true};
  host::Result<host::Source> read = ReadSource(options, source, target);
  if (!read) return ReportFailure("resize", read.failure());
  LogoImgParam param{};
  param.width = static_cast<int32_t>(width);
  param.height = static_cast<int32_t>(height);
  return WriteResult("resize", options,
                     host::RunJob(host::Command::Resize, std::move(*read), param), target);
}

}  // namespace logoimg
