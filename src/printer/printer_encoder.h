// Printer command streams from a picture of dots: ESC/POS raster, column, graphics and
// non-volatile logos, Star line mode and ZPL. Plain functions over memory; no file I/O, no
// state between calls, safe on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dedovezir::printer {

// A picture as the printer sees it. Rows run top to bottom, RowBytes(width) bytes each; the
// leftmost dot of a byte is its most significant bit, a set bit prints, and padding bits
// past the width are ignored. `first` is the first print colour (black, high energy on
// two-colour paper); `second` the second (red, low energy), empty for a one-colour picture.
// The planes are only read; the caller keeps them alive during the call.
struct DotImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::span<const uint8_t> first;
  std::span<const uint8_t> second;
  bool twoColor() const { return !second.empty(); }
};

// Owned planes in the layout of DotImage, as the helpers of dot_planes.h make them.
struct DotPlanes {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> first;
  std::vector<uint8_t> second;  // empty: one colour
  DotImage View() const { return {width, height, first, second}; }
};

// Bytes per dot row: ceil(width / 8).
constexpr uint64_t RowBytes(uint64_t width) { return (width + 7) / 8; }

struct EncodeOptions;
using Stream = std::vector<uint8_t>;

// Largest picture a format takes in one stream: dots across, and rows (0: no limit).
struct FormatLimits {
  uint32_t maxWidth;
  uint32_t maxHeight;
};

// One printer format: everything the encoder and the front ends know of it. The table of
// every format (format_table.cpp) is the only list of them; help texts, menus and option
// checks are made from it.
struct FormatRow {
  const char* name;     // what selects it: "escpos-raster", ...
  const char* summary;  // one line for lists of formats
  bool twoColors;       // prints a second colour plane
  bool takesKey;        // stores the picture under EncodeOptions::key
  FormatLimits limits;  // for a one-colour picture
  FormatLimits twoColorLimits;
  // The stream's exact length, or an upper bound, so that a stream beyond 4 GiB is refused
  // before any byte is made.
  uint64_t (*streamSize)(const DotImage& image);
  // Appends the whole stream of a picture that Encode has checked (size, planes, limits).
  void (*write)(const DotImage& image, const EncodeOptions& options, Stream& out);
};
using Format = const FormatRow*;

// Every format, in the order lists show them.
std::span<const FormatRow> Formats();
// The format called `name`, or nullptr.
Format FindFormat(std::string_view name);

FormatLimits LimitsOf(Format format, bool twoColor);

// The two key-code characters under which a non-volatile logo is stored, each 32..126.
using NvKey = std::array<char, 2>;
constexpr NvKey kDefaultNvKey = {'L', '1'};
// What a key must be, in words, for messages.
constexpr const char* kNvKeyRule = "two characters from space (32) to '~' (126), such as L1";
// Exactly two characters 32..126.
std::optional<NvKey> ParseNvKey(std::string_view text);

struct EncodeOptions {
  Format format = &Formats()[0];
  NvKey key = kDefaultNvKey;  // formats that take a key only
};

enum class Refusal {
  kNone,
  kEmpty,         // no width or no height
  kBadPlanes,     // a plane shorter than RowBytes(width) * height
  kTooWide,       // beyond FormatLimits::maxWidth
  kTooTall,       // beyond FormatLimits::maxHeight
  kTwoColors,     // a second plane for a one-colour format
  kBadKey,        // a key character outside 32..126
  kTooLarge,      // the stream would exceed 4 GiB
  kMemory,        // memory ran out
};

// The command stream, or why there is none: `message` is one line that names the limit and
// what to change. `bytes` is empty whenever `refusal` is not kNone.
struct Encoded {
  std::vector<uint8_t> bytes;
  Refusal refusal = Refusal::kNone;
  std::string message;
  explicit operator bool() const { return refusal == Refusal::kNone; }
};

// Checks a picture's size and colours against a format without encoding anything: the same
// refusal Encode would give, or kNone.
Encoded CheckFits(Format format, uint32_t width, uint32_t height, bool twoColor);

// The whole command stream for `image` in `options.format`. Adds no initialise, cut or
// feed commands: the stream prints (or, for a format that takes a key, stores) the picture
// and nothing else.
Encoded Encode(const DotImage& image, const EncodeOptions& options);

// GS ( L function 69: prints the non-volatile logo stored under `key` at normal size;
// refused (kBadKey) for a key character outside 32..126.
Encoded NvPrintCommand(NvKey key);

}  // namespace dedovezir::printer
