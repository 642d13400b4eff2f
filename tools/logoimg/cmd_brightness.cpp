/*
 * Runs the brightness command: it turns the arguments into a level and a Target, has ReadSource
 * check and load the picture, and passes the job's result straight to WriteResult, which also
 * reports a failed job.
 */
#include <cstdio>
#include <utility>

#include "api/logo_api.h"
#include "cli.h"
#include "help_text.h"
#include "host/jobs.h"
#include "host/vocabulary.h"
#include "number_options.h"

namespace logoimg {

namespace {
// The width 13 handed to the helpers matches the hand-spaced --help row, whose text starts 2 + 13
// characters in; change them together.
std::string Help() {
  return "Usage: logoimg brightness [--level N] SRC DST\n"
         "\n"
         "Applies a brightness curve to the picture SRC, then auto-levels, and writes it to DST\n"
         "as a 24-bit bitmap of the same size. Levels 1 and 2 lighten the mid-tones (1 the\n"
         "most), 3 leaves them unchanged, 4 and 5 darken them (5 the most); black and white\n"
         "stay as they are. Auto-levels then stretches each colour channel on its own so that\n"
         "its darkest value becomes 0 and its lightest 255 (the full range).\n"
         "\n"
         "Options:\n" +
         HelpItem("--level N",
                  "brightness level, 1 to 5 (default " +
                      std::to_string(host::kDefaultBrightness) + ")",
                  2, 13) +
         MaxPixelsOptionHelp(13) + ForceOptionHelp(13) + "  --help       show this text\n";
}
}  // namespace

int RunBrightness(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, {"level", kMaxPixelsOption}, options, error)) {
    return UsageError("brightness", error);
  }
  // Help is answered before the positionals are counted, so `brightness --help` works without SRC
  // and DST.
  if (options.help) {
    std::fputs(Help().c_str(), stdout);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("brightness", "expected SRC and DST");
  std::optional<int64_t> level;
  if (!ReadNumberOption(options, "level", 1, 5, level, error)) {
    return UsageError("brightness", error);
  }
  const std::string& source = options.positional[0];
  // The last member allows DST to be SRC itself.
  const Target target{options.positional[1], host::OutputKind::kBitmap, true};
  host::Result<host::Source> read = ReadSource(options, source, target);
  if (!read) return ReportFailure("brightness", read.failure());
  LogoImgParam param{};
  // The level is already held to 1 to 5, so the cast cannot change it.
  param.brightness = static_cast<int32_t>(level.value_or(host::kDefaultBrightness));
  return WriteResult("brightness", options,
                     host::RunJob(host::Command::Brightness, std::move(*read), param), target);
}

}  // namespace logoimg
