/*
 * Runs the extract command, which keeps the pixels of one or two key colours. Every option is
 * checked before ReadSource opens the picture, so a usage error costs no decoding. The parsed
 * keys, size and format then go into one LogoImgParam for the job, and WriteResult writes or
 * reports what comes back. The record's colour count does double duty, as number of keys and as
 * palette index for other pixels, which is why --other-index has checks of its own.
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
// The rows spaced by hand start their text 2 + 17 characters in, to line up with those that
// HelpItem and the shared helpers lay out with width 17.
std::string Help() {
  return "Usage: logoimg extract --width N --height N --keys COLOR[,COLOR] [--format 2|256]\n"
         "                       [--other-index N] SRC DST\n"
         "\n"
         "Resizes the picture SRC to N x N pixels and keeps only the pixels that equal a key\n"
         "colour exactly (no tolerance). Every other pixel becomes white.\n"
         "\n"
         "  --format 2    1-bit bitmap, colour table: key colour, white. Takes exactly one key;\n"
         "                a second key is an error.\n"
         "  --format 256  8-bit bitmap, colour table: first key, second key, then white in\n"
         "                entries 2 to 255. Takes one or two keys.\n"
         "\n"
         "Options:\n"
         "  --width N        target width in pixels (1 or more)\n"
         "  --height N       target height in pixels (1 or more)\n" +
         HelpItem("--keys C[,C]",
                  "key colours: " + CommaList(AllColors()) +
                      ", or hexadecimal 0x00BBGGRR (red in the low byte, the top byte is "
                      "ignored)",
                  2, 17) +
         "  --format F       2 (default) or 256\n" +
         HelpItem("--other-index N",
                  "8-bit form: pixels that match no key take palette index N modulo 256. "
                  "Entries 0 and 1 hold the keys and entries 2 to 255 are white, so N from 2 to "
                  "255 leaves those pixels white, 256 gives them the first key's colour and 257 "
                  "the second's (white with one key). The library takes N as the number of keys "
                  "as well: with two keys N is 2 or more (257, not 1, for index 1), and with one "
                  "key and N of 2 or more white stands for the second key. Default: 2 with two "
                  "keys, 1 with one key (entry 1 is white then). 1 or more; the 1-bit form "
                  "ignores it.",
                  2, 17) +
         MaxPixelsOptionHelp(17) + ForceOptionHelp(17) + "  --help           show this text\n";
}

}  // namespace

int RunExtract(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv,
                    {"width", "height", "keys", "format", "other-index", kMaxPixelsOption},
                    options, error)) {
    return UsageError("extract", error);
  }
  if (options.help) {
    std::fputs(Help().c_str(), stdout);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("extract", "expected SRC and DST");
  int64_t width = 0;
  int64_t height = 0;
  // The `||` stops at the first bad option, so `error` describes the width if both are wrong. The
  // INT32_MAX limit is what lets both values be cast to int32_t below.
  if (!ReadRequiredNumberOption(options, "width", 1, INT32_MAX, width, error) ||
      !ReadRequiredNumberOption(options, "height", 1, INT32_MAX, height, error)) {
    return UsageError("extract", error);
  }

  // This stays in force when --format is absent or "2"; any text but "2" and "256" is refused.
  uint32_t pixelFormat = LOGOIMG_PIXEL_FORMAT_1BIT;
  if (const std::optional<std::string> format = OptionValue(options, "format")) {
    if (*format == "256") {
      pixelFormat = LOGOIMG_PIXEL_FORMAT_8BIT;
    } else if (*format != "2") {
      return UsageError("extract", "--format must be 2 or 256");
    }
  }

  const std::optional<std::string> keyList = OptionValue(options, "keys");
  if (!keyList) return UsageError("extract", "--keys is required");
  const std::vector<std::string> keyTexts = SplitList(*keyList);
  // This limit also guards the two-entry array below, so the size test has to stay ahead of the
  // loop that fills it. No lower test is needed, as SplitList returns at least one part.
  const size_t maxKeys = pixelFormat == LOGOIMG_PIXEL_FORMAT_1BIT ? 1 : 2;
  if (keyTexts.size() > maxKeys) {
    return UsageError("extract", pixelFormat == LOGOIMG_PIXEL_FORMAT_1BIT
                                     ? "--format 2 takes exactly one key colour"
                                     : "--keys takes one or two colours");
  }
  // Always two readable entries, so that a colour count of 2 or more never sends the library
  // past the array.
  uint32_t keys[2] = {0, 0xFFFFFF};
  // With one key the second entry keeps 0xFFFFFF, so white is what the library finds if it reads
  // two colours.
  for (size_t i = 0; i < keyTexts.size(); ++i) {
    const std::optional<uint32_t> color = host::ParseColor(keyTexts[i]);
    if (!color) return UsageError("extract", "unknown colour '" + keyTexts[i] + "'");
    keys[i] = *color;
  }

  // Without --other-index the count is simply the number of keys, 1 or 2.
  int32_t colorCount = static_cast<int32_t>(keyTexts.size());
  std::optional<int64_t> otherIndex;
  if (!ReadNumberOption(options, "other-index", 1, INT32_MAX, otherIndex, error)) {
    // Index 0 is had as 256: N is the library's key count too, which is never 0.
    return UsageError("extract", OptionValue(options, "other-index") == "0"
                                     ? error + "; 256 gives palette index 0"
                                     : error);
  }
  // For example, two keys with N = 1 stop here, while N = 257 passes and still selects entry 1,
  // since 257 modulo 256 is 1. With one key N = 1 is fine, and the 1-bit form never gets here with
  // two keys.
  if (otherIndex && pixelFormat == LOGOIMG_PIXEL_FORMAT_8BIT && keyTexts.size() == 2 &&
      *otherIndex < 2) {
    // The library would take a single key and drop the second.
    return UsageError("extract",
                      "with two keys --other-index must be 2 or more, as it is the number of "
                      "keys too; 257 gives palette index 1");
  }
  // N replaces the key count instead of being added to it: one key with N = 5 sends a count of 5,
  // although only two entries exist in `keys`.
  if (otherIndex) colorCount = static_cast<int32_t>(*otherIndex);

  const std::string& source = options.positional[0];
  const Target target{options.positional[1], host::OutputKind::kBitmap, false};
  // The read comes after the last option check, and ReadSource looks at the destination before it
  // opens the source.
  host::Result<host::Source> read = ReadSource(options, source, target);
  if (!read) return ReportFailure("extract", read.failure());
  LogoImgParam param{};
  param.width = static_cast<int32_t>(width);
  param.height = static_cast<int32_t>(height);
  param.colorCount = colorCount;
  // The record points at the local array and does not own it, so `keys` has to outlive the RunJob
  // call below.
  param.colors = keys;
  param.pixelFormat = pixelFormat;
  return WriteResult("extract", options,
                     host::RunJob(host::Command::Extract, std::move(*read), param), target);
}

}  // namespace logoimg
