/*
 * Checks the colours a user gives for printing, and whether a picture already looks like a logo
 * bitmap. The two option checks compare plain colour values and return a usage failure that quotes
 * the user's own text. NotALogoBitmap decodes a copy of the source and walks its pixels,
 * collecting distinct colours until one does not belong. The checks share one idea of a print
 * colour, PrintsAsItself, and the same list of names in their messages.
 */
#include "host/logo_colors.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "bitmap/loader.h"
#include "host/vocabulary.h"
#include "platform/word_list.h"

namespace dedovezir::host {

namespace {

// Serves as a colour and as the mask of the 24 colour bits.
constexpr uint32_t kWhite = 0xFFFFFF;

// Pads to six digits, so 0x7F is shown as 0x00007F. A value with its high byte set takes eight
// digits, which the buffer still holds.
std::string Hex(uint32_t color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(color));
  return text;
}

// "black, red, green or blue": the colours that print as themselves.
std::string PrintingNames() {
  std::vector<std::string> names;
  for (const NamedColor& color : ColorNames()) {
    if (PrintsAsItself(color.value)) names.emplace_back(color.name);
  }
  return platform::JoinedWords(names);
}

std::string NameOf(uint32_t color) {
  for (const NamedColor& named : ColorNames()) {
    if (named.value == color) return named.name;
  }
  return Hex(color);
}

// The byte above the colour is ignored: 0xFFFFFFFF is white as well.
bool IsWhite(uint32_t color) { return (color & kWhite) == kWhite; }

uint32_t PrintedAs(uint32_t color) { return PrintsAsItself(color) ? color : 0x000000; }

Failure ByOption(std::string message) {
  return {Status::ParamError, std::move(message), true};
}

}  // namespace

// `given` must hold a text for each colour, at the same index. White is looked for in the whole
// list before pairs are compared, so it is the fault reported when both are present.
std::optional<Failure> CheckPrintColors(std::span<const uint32_t> colors,
                                        std::span<const std::string> given,
                                        const std::string& option) {
  for (size_t i = 0; i < colors.size(); ++i) {
    if (IsWhite(colors[i])) {
      return ByOption(option + " '" + given[i] +
                      "': white is the paper's colour and prints nothing; give " +
                      PrintingNames());
    }
  }
  for (size_t i = 0; i < colors.size(); ++i) {
    for (size_t k = i + 1; k < colors.size(); ++k) {
      // Compared as printed, not as given: black and a grey such as 0x7F7F7F differ as values, but
      // both come out black. The same text given twice gets its own wording, because naming it as
      // two colours would confuse.
      if (PrintedAs(colors[i]) != PrintedAs(colors[k])) continue;
      if (given[i] == given[k]) {
        return ByOption(option + " gives '" + given[i] +
                        "' twice; two print colours must differ (or give one)");
      }
      return ByOption(option + " '" + given[i] + "' and '" + given[k] + "' both print as " +
                      NameOf(PrintedAs(colors[i])) +
                      "; two print colours must differ (or give one)");
    }
  }
  return std::nullopt;
}

std::optional<Failure> CheckSecondColor(uint32_t color, const std::string& given,
                                        const std::string& option) {
  if (!IsWhite(color)) return std::nullopt;
  return ByOption(option + " '" + given +
                  "': white is the paper's colour, and every white pixel would print; give " +
                  PrintingNames() + ", or none");
}

// Nothing is returned both for a fitting picture and for one that cannot be examined, for lack of
// memory or a failed decode. The result can therefore serve for a warning, but not as proof that
// the picture is a logo bitmap.
std::optional<std::string> NotALogoBitmap(Source& source, std::optional<uint32_t> secondColor) {
  if (!source.bitmap || source.bitmap.Lock() == nullptr) return std::nullopt;
  // The decoder consumes what it decodes: it works on a copy.
  platform::OwnedBlock copy = platform::OwnedBlock::Allocate(source.bitmap.size());
  if (copy && copy.Lock() != nullptr) {
    std::memcpy(copy.data(), source.bitmap.data(), source.bitmap.size());
    copy.Unlock();
  } else {
    copy.Reset();
  }
  // Unlocked whether or not the copy was made, so the command that reads the source next can still
  // consume it.
  source.bitmap.Unlock();
  if (!copy) return std::nullopt;
  platform::OwnedBlock image;
  if (DecodeRgb24Image(std::move(copy)).TakeLocked(image) != Status::Success) return std::nullopt;

  const uint8_t* data = image.data();
  const uint64_t size = image.size();
  if (size < bmp::kHeadersSize) return std::nullopt;
  const int32_t width = bmp::ReadI32(data + bmp::kBiWidth);
  const int32_t signedHeight = bmp::ReadI32(data + bmp::kBiHeight);
  // A negative height means rows stored top first, and only the count matters here. INT32_MIN is
  // turned away because its negation does not fit in 32 bits.
  if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) return std::nullopt;
  const uint64_t height = static_cast<uint64_t>(signedHeight < 0 ? -signedHeight : signedHeight);
  const uint64_t stride = bmp::Stride24(static_cast<uint64_t>(width));
  // Makes sure that the rows lie within the block before any pixel is read.
  if (stride * height > size - bmp::kHeadersSize) return std::nullopt;

  // One place more than the limit: with black, red, white and green, `distinct` reaches 4, which
  // is enough to know there are too many. Later new colours are not stored, but the scan goes on,
  // since a stray colour may still follow.
  uint32_t seen[kLogoBitmapColors + 1];
  int distinct = 0;
  std::optional<uint32_t> stray;
  for (uint64_t y = 0; y < height && !stray; ++y) {
    const uint8_t* pixel = data + bmp::kHeadersSize + y * stride;
    for (int32_t x = 0; x < width; ++x, pixel += 3) {
      const uint32_t color = uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
      bool known = false;
      for (int i = 0; i < distinct && !known; ++i) known = seen[i] == color;
      if (known) continue;
      if (distinct <= kLogoBitmapColors) seen[distinct++] = color;
      // Without a `secondColor` the last comparison is true for every colour, so only white and
      // the colours that print as themselves pass.
      if (color != kWhite && !PrintsAsItself(color) && color != secondColor) {
        stray = color;
        // Leaves the row only; the outer loop then ends on its own test of `stray`.
        break;
      }
    }
  }
  const std::string tail = ", and every pixel that is not white prints as a dot";
  // The stray colour comes before the count, as it names something the user can look for in the
  // picture.
  if (stray) {
    return source.subject + " holds " + Hex(*stray) + ", neither white nor a print colour (" +
           PrintingNames() + ")" + tail;
  }
  if (distinct > kLogoBitmapColors) {
    return source.subject + " holds more than " + std::to_string(kLogoBitmapColors) +
           " colours, more than a logo bitmap (white and one or two print colours)" + tail;
  }
  return std::nullopt;
}

}  // namespace dedovezir::host
