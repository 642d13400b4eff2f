// One fuzz input through the printer streams (fuzz_printer). The first kPrinterPrefixBytes
// choose (missing bytes count as zero):
//   0      the format: printer::Formats()[b % their count]
//   1      bits 0-1 the key: none (0, 1), bytes 2-3 as they are (2), bytes 2-3 brought into
//          32..126 (3); bits 2-3 the second colour of the picture's stream: none, red, bytes
//          4-6, black; bit 4 the logo's colours: one (0) or two (1); bits 5-7 its brightness,
//          1 + v % 5
//   2, 3   the key's characters
//   4-6    a colour: red, green, blue
//   7      bits 0-1 the logo's first colour: black, red, bytes 4-6, blue; bits 2-3 its second:
//          red, green, blue, bytes 4-6; bits 4-5 its halftone, v % 3
//   8, 9   the logo's width and height: 1 + b % 64 below 0xF8; from 0xF8 a size at the
//          formats' limits (widths 2047, 2048, 32000, 32001, 65535, 65536, 524280, 524281 by
//          b & 7; heights 1662, 1663, 32000, 32001 by b & 3), the other side then kept small
// The rest is the source file (BMP or PNG, see SourceBytes in host_fuzz.h), opened with a
// limit of 2^20 pixels.
//
// host::PrinterOptions takes the format and the key exactly when no key is given or the
// format takes one and the key keeps the rule, and otherwise refuses them by option.
// host::PrintLogo of the source file itself, whatever it holds, gives a non-empty stream or a
// refusal in words (by option, FormatError or MemoryError).
// host::PrintBitmap of the source gives a non-empty stream, or a refusal: by option
// (ParamError) in the words of the format's own check of the picture's size in one or two
// colours or of the key rule, FormatError, or MemoryError; a one-colour picture is refused by
// option exactly when that check refuses it. host::RunJob(Logo) on the same source refuses it
// exactly when PrintBitmap does (FormatError) and otherwise makes a 1- or 8-bit bitmap of the
// record's size. host::PrintLogo of that bitmap is refused exactly as the format's check and
// the key rule refuse it, or gives a non-empty stream within the format's size bound; and
// where the bitmap's palette tells its print colours apart, that stream is the one
// PrintBitmap makes of the same bitmap read as a picture. No block is left behind.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "api/logo_api.h"
#include "api/validation.h"
#include "bitmap/bitmap_format.h"
#include "host/jobs.h"
#include "host/source_formats.h"
#include "host/vocabulary.h"
#include "host_fuzz.h"
#include "printer/dot_planes.h"
#include "printer/printer_encoder.h"

namespace dedovezir::fuzz {

constexpr size_t kPrinterPrefixBytes = 10;
constexpr int64_t kPrinterMaxPixels = int64_t{1} << 20;
constexpr uint32_t kWhite = 0xFFFFFF;

struct PrinterChoices {
  printer::EncodeOptions options;  // the key as the input gives it, within the rule or not
  bool keyGiven = false;
  std::optional<uint32_t> secondColor;
  LogoImgParam logo{};
  std::unique_ptr<uint32_t[]> logoColors;  // exactly the record's colorCount entries
  std::span<const uint8_t> file;
};

// Red, green and blue bytes as 0x00BBGGRR.
inline uint32_t ColorOf(const uint8_t* rgb) {
  return uint32_t{rgb[0]} | (uint32_t{rgb[1]} << 8) | (uint32_t{rgb[2]} << 16);
}

inline PrinterChoices DecodePrinterChoices(const uint8_t* data, size_t size) {
  uint8_t b[kPrinterPrefixBytes] = {};
  if (size != 0) std::memcpy(b, data, std::min(size, kPrinterPrefixBytes));
  PrinterChoices in;
  const std::span<const printer::FormatRow> formats = printer::Formats();
  in.options.format = &formats[b[0] % formats.size()];
  if ((b[1] & 3) == 2) {
    in.keyGiven = true;
    in.options.key = {static_cast<char>(b[2]), static_cast<char>(b[3])};
  } else if ((b[1] & 3) == 3) {
    in.keyGiven = true;
    in.options.key = {static_cast<char>(32 + b[2] % 95), static_cast<char>(32 + b[3] % 95)};
  }
  const uint32_t given = ColorOf(b + 4);
  const std::optional<uint32_t> seconds[4] = {std::nullopt, 0x0000FF, given, 0x000000};
  in.secondColor = seconds[(b[1] >> 2) & 3];

  const bool twoColors = ((b[1] >> 4) & 1) != 0;
  const uint32_t logoFirsts[4] = {0x000000, 0x0000FF, given, 0xFF0000};
  const uint32_t logoSeconds[4] = {0x0000FF, 0x00FF00, 0xFF0000, given};
  in.logoColors.reset(new uint32_t[twoColors ? 2 : 1]);
  in.logoColors[0] = logoFirsts[b[7] & 3];
  if (twoColors) in.logoColors[1] = logoSeconds[(b[7] >> 2) & 3];
  LogoImgParam& logo = in.logo;
  logo.colorCount = twoColors ? 2 : 1;
  logo.colors = in.logoColors.get();
  logo.halftone = ((b[7] >> 4) & 3) % 3;
  logo.brightness = 1 + (b[1] >> 5) % 5;
  constexpr int32_t kEdgeWidths[8] = {2047, 2048, 32000, 32001, 65535, 65536, 524280, 524281};
  constexpr int32_t kEdgeHeights[4] = {1662, 1663, 32000, 32001};
  logo.width = b[8] < 0xF8 ? 1 + b[8] % 64 : kEdgeWidths[b[8] & 7];
  logo.height = b[9] < 0xF8 ? 1 + b[9] % 64 : kEdgeHeights[b[9] & 3];
  if (b[9] >= 0xF8) {
    logo.width = 1 + (logo.width - 1) % 8;  // a tall logo stays narrow
  } else if (logo.width > 2048) {
    logo.height = 1 + (logo.height - 1) % 4;  // and a wide one low
  }
  if (size > kPrinterPrefixBytes) {
    in.file = {data + kPrinterPrefixBytes, size - kPrinterPrefixBytes};
  }
  return in;
}

// The words Encode refuses a picture of this size and colours with, or none: the format's own
// check, then the key rule.
inline std::optional<std::string> ExpectedRefusal(const printer::EncodeOptions& options,
                                                  uint32_t width, uint32_t height,
                                                  bool twoColor) {
  if (const std::optional<host::Failure> fits =
          host::CheckPrinterFits(options, width, height, twoColor)) {
    Require(fits->status == Status::ParamError && fits->byOption,
            "the format's check refuses a size other than by option");
    return fits->message;
  }
  if (options.format->takesKey) {
    const printer::Encoded key = printer::NvPrintCommand(options.key);
    if (!key) return key.message;
  }
  return std::nullopt;
}

inline void RequirePrinterOptions(const PrinterChoices& in) {
  const printer::FormatRow& row = *in.options.format;
  const std::string key(in.options.key.begin(), in.options.key.end());
  const host::Result<printer::EncodeOptions> parsed =
      host::PrinterOptions(row.name, in.keyGiven ? std::optional<std::string_view>(key)
                                                 : std::nullopt);
  const bool valid = !in.keyGiven || (row.takesKey && printer::ParseNvKey(key).has_value());
  Require(bool(parsed) == valid, "PrinterOptions takes a key it should refuse, or the reverse");
  if (parsed) {
    Require(parsed->format == in.options.format && parsed->key == in.options.key,
            "PrinterOptions gives another format or key than it was asked for");
  } else {
    RequireFailure(parsed.failure(), {Status::ParamError},
                   "PrinterOptions refuses other than by option");
    Require(parsed.failure().byOption, "PrinterOptions refuses other than by option");
  }
}

inline void RequirePictureStream(const host::Result<host::Output>& stream,
                                 const PrinterChoices& in, const host::PictureSize& size) {
  const auto width = static_cast<uint32_t>(size.width);
  const auto height = static_cast<uint32_t>(size.height);
  const std::optional<std::string> one = ExpectedRefusal(in.options, width, height, false);
  const std::optional<std::string> two =
      in.secondColor ? ExpectedRefusal(in.options, width, height, true) : one;
  if (stream) {
    Require(!stream->bytes().empty(), "an empty printer stream");
    Require(!one || !two, "a stream of a picture the format's check refuses");
    return;
  }
  const host::Failure& failure = stream.failure();
  RequireFailure(failure, {Status::ParamError, Status::FormatError, Status::MemoryError},
                 "PrintBitmap fails with a status the host does not give");
  if (failure.status == Status::ParamError) {
    Require(failure.byOption, "a printer refusal not by option");
    Require((one && failure.message == *one) || (two && failure.message == *two),
            "PrintBitmap refuses a picture in other words than the format's check, or one it fits");
  }
}

// Palette entry `index` of a bitmap file as 0x00BBGGRR.
inline uint32_t EntryColor(std::span<const uint8_t> bitmap, uint32_t index) {
  const uint8_t* entry = bitmap.data() + bmp::kColorTable + 4 * index;
  return uint32_t{entry[2]} | (uint32_t{entry[1]} << 8) | (uint32_t{entry[0]} << 16);
}

inline void RequireLogoStreams(std::span<const uint8_t> bitmap, const PrinterChoices& in) {
  const bool two = in.logo.colorCount == 2;
  Require(bitmap.size() >= bmp::kColorTable + 4 * (two ? 3 : 2) &&
              bmp::ReadU16(bitmap.data() + bmp::kBiBitCount) == (two ? 8 : 1) &&
              bmp::ReadI32(bitmap.data() + bmp::kBiWidth) == in.logo.width &&
              bmp::ReadI32(bitmap.data() + bmp::kBiHeight) == in.logo.height,
          "a logo bitmap of another depth or size than its record's");
  const auto width = static_cast<uint32_t>(in.logo.width);
  const auto height = static_cast<uint32_t>(in.logo.height);
  const host::Result<host::Output> stream = host::PrintLogo(bitmap, in.options);
  if (const std::optional<std::string> refusal = ExpectedRefusal(in.options, width, height, two)) {
    Require(!stream && stream.failure().status == Status::ParamError &&
                stream.failure().byOption && stream.failure().message == *refusal,
            "PrintLogo refuses other than the format's check and the key rule, or not at all");
  } else if (!stream) {
    RequireFailure(stream.failure(), {Status::MemoryError}, "PrintLogo refuses a logo that fits");
  } else {
    Require(!stream->bytes().empty(), "an empty printer stream");
    const printer::Planes planes = printer::PlanesFromLogoBitmap(bitmap);
    Require(bool(planes), "no dot planes from a logo bitmap that PrintLogo took");
    Require(stream->bytes().size() <= in.options.format->streamSize(planes.planes.View()),
            "a stream longer than its format's size bound");
  }

  // The same bitmap as a picture, its second colour the second palette entry.
  const uint32_t first = EntryColor(bitmap, 0);
  const uint32_t second = EntryColor(bitmap, 1);
  const bool apart = two ? first != kWhite && second != kWhite && first != second
                         : first != kWhite && second == kWhite;
  if (!apart) return;
  host::Result<host::Source> picture = host::OpenSource(bitmap, host::SourceRules{});
  Require(bool(picture), "a logo bitmap does not open as a source");
  const host::Result<host::Output> fromPicture = host::PrintBitmap(
      std::move(*picture), in.options, two ? std::optional<uint32_t>(second) : std::nullopt);
  if (stream.status() == Status::MemoryError || fromPicture.status() == Status::MemoryError) {
    return;
  }
  Require(bool(fromPicture) == bool(stream),
          "PrintBitmap and PrintLogo of one logo bitmap disagree on whether it prints");
  if (stream) {
    Require(std::ranges::equal(fromPicture->bytes(), stream->bytes()),
            "PrintBitmap and PrintLogo of one logo bitmap give different streams");
  } else {
    Require(fromPicture.failure().message == stream.failure().message,
            "PrintBitmap and PrintLogo of one logo bitmap are refused in different words");
  }
}

inline void CheckPrinterStreams(const uint8_t* data, size_t size) {
  const PrinterChoices in = DecodePrinterChoices(data, size);
  RequirePrinterOptions(in);
  const std::vector<uint8_t> file = SourceBytes(in.file);
  // Any file as a logo bitmap: refused in words, or a stream.
  const host::Result<host::Output> asLogo = host::PrintLogo(file, in.options);
  if (asLogo) {
    Require(!asLogo->bytes().empty(), "an empty printer stream");
  } else {
    RequireFailure(asLogo.failure(), {Status::ParamError, Status::FormatError, Status::MemoryError},
                   "PrintLogo fails with a status the host does not give");
    Require(asLogo.failure().byOption == (asLogo.failure().status == Status::ParamError),
            "a printer refusal not by option");
  }
  const host::SourceRules rules = RulesWithLimit(kPrinterMaxPixels);
  host::Result<host::Source> source = host::OpenSource(file, rules);
  if (!source) {
    RequireFailure(source.failure(), {Status::FormatError, Status::MemoryError},
                   "OpenSource fails with a status it does not give");
    return;
  }
  const host::PictureSize picture = source->size;
  const host::Result<host::Output> stream =
      host::PrintBitmap(std::move(*source), in.options, in.secondColor);
  RequirePictureStream(stream, in, picture);

  host::Result<host::Source> again = host::OpenSource(file, rules);
  Require(bool(again), "a source opened once does not open again");
  const host::Result<host::Output> logo = host::RunJob(Command::Logo, std::move(*again), in.logo);
  if (!logo) {
    RequireFailure(logo.failure(), {Status::FormatError, Status::MemoryError},
                   "the logo job fails with a status it cannot give for a valid record");
  }
  if (stream.status() != Status::MemoryError && logo.status() != Status::MemoryError) {
    Require((stream.status() == Status::FormatError) == (logo.status() == Status::FormatError),
            "the logo job and PrintBitmap disagree on whether the source decodes");
  }
  if (logo) RequireLogoStreams(logo->bytes(), in);
}

inline void CheckPrinterInput(const uint8_t* data, size_t size) {
  const BlockBalance balance;
  CheckPrinterStreams(data, size);
  balance.Require();
}

}  // namespace dedovezir::fuzz
