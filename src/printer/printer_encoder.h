// Printer command streams from a picture of dots: ESC/POS raster, column, graphics and
// non-volatile logos, Star line and raster mode, and the label languages ZPL, TSPL, EPL2 and
// CPCL. Plain functions over memory; no file I/O, no state between calls, safe on any thread.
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
struct ReceiptCommands;
using Stream = std::vector<uint8_t>;

// Largest picture a format takes in one stream: dots across, and rows (0: no limit).
struct FormatLimits {
  uint32_t maxWidth;
  uint32_t maxHeight;
};

// The options of EncodeOptions beyond the format and the key, each taken by some formats
// only (FormatRow::options); option_table.cpp names them, with their ranges or choices.
enum class Option : uint8_t {
  kDpi,          // tspl, cpcl: the printer's dots per inch
  kBandRows,     // escpos-raster: rows per GS v 0 command
  kCompression,  // zpl: none, acs or z64
  kGraphicName,  // zpl: store the graphic under a name (~DG) instead of printing it
  kFragment,     // label languages: the graphic command alone, for a label of one's own
  kLabelSize,    // zpl: ^PW and ^LL in the label
  kCpclForm,     // cpcl: EG (hexadecimal) or CG (binary) data
  kAlign,        // receipt formats: the logo left, centred or right; labels: its position
  kInit,         // receipt formats: initialise the printer first
  kFeed,         // receipt formats: feed lines after the logo
  kCut,          // receipt formats: feed to the cutter and cut after the logo
};
using OptionSet = uint32_t;
constexpr OptionSet OptionBit(Option option) { return OptionSet{1} << static_cast<int>(option); }

// The stream size for a picture and its options, called as streamSize(image, options), or
// as streamSize(image) for the format's default options.
struct StreamSizeFunction {
  uint64_t (*size)(const DotImage& image, const EncodeOptions& options);
  uint64_t operator()(const DotImage& image, const EncodeOptions& options) const {
    return size(image, options);
  }
  uint64_t operator()(const DotImage& image) const;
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
  OptionSet options;    // the options of EncodeOptions it takes (OptionBit of each)
  // The receipt language's framing commands (receipt_framing.cpp); nullptr for the label
  // languages, which place the logo by the position fields of their own commands.
  const ReceiptCommands* framing;
  // The stream's exact length, or an upper bound, so that a stream beyond 4 GiB is refused
  // before any byte is made.
  StreamSizeFunction streamSize;
  // Appends the whole stream of a picture that Encode has checked (size, planes, limits).
  void (*write)(const DotImage& image, const EncodeOptions& options, Stream& out);
};
using Format = const FormatRow*;

// Every format, in the order lists show them.
std::span<const FormatRow> Formats();
// The format called `name`, or nullptr.
Format FindFormat(std::string_view name);

FormatLimits LimitsOf(Format format, bool twoColor);

// Whether `format` takes `option`.
constexpr bool Takes(Format format, Option option) {
  return (format->options & OptionBit(option)) != 0;
}

// The two key-code characters under which a non-volatile logo is stored, each 32..126.
using NvKey = std::array<char, 2>;
constexpr NvKey kDefaultNvKey = {'L', '1'};
// What a key must be, in words, for messages.
constexpr const char* kNvKeyRule = "two characters from space (32) to '~' (126), such as L1";
// Exactly two characters 32..126.
std::optional<NvKey> ParseNvKey(std::string_view text);

// A ZPL graphic's name as ^XG and ~DG take it: a device, 1 to 8 letters or digits, .GRF.
constexpr const char* kGraphicNameRule =
    "1 to 8 letters or digits, with the extension .GRF or none and a device R:, E:, B: or A: "
    "or none (R:, the printer's memory until it is switched off), such as LOGO or E:LOGO.GRF";
// "LOGO", "logo.GRF", "E:LOGO.GRF" as "R:LOGO.GRF", "R:logo.GRF", "E:LOGO.GRF"; nullopt
// when the text breaks the rule.
std::optional<std::string> ParseGraphicName(std::string_view text);

enum class ZplCompression : uint8_t { kNone, kAcs, kZ64 };
// kNone: no alignment of the stream's own (the printer's, or the label's left edge).
enum class Align : uint8_t { kNone, kLeft, kCenter, kRight };
enum class CpclForm : uint8_t { kHex, kBinary };  // EG, CG

constexpr uint32_t kDefaultDpi = 203;
constexpr uint32_t kDefaultBandRows = 255;

// Whether this build writes Z64 (zlib is there).
bool HasZ64();

struct EncodeOptions {
  Format format = &Formats()[0];
  NvKey key = kDefaultNvKey;  // formats that take a key only
  // The options below apply to the formats that take them (FormatRow::options); their
  // defaults are the streams each format writes without options.
  uint32_t dpi = kDefaultDpi;            // 100..600: TSPL's label size in mm, CPCL's header
  uint32_t bandRows = kDefaultBandRows;  // 1..255 rows per escpos-raster command
  ZplCompression compression = ZplCompression::kNone;
  std::string graphicName = {};  // as ParseGraphicName gives it; empty: the graphic in the label
  bool fragment = false;    // the graphic command (field) alone, no label around it
  bool labelSize = false;   // zpl: ^PW width and ^LL height in the label
  CpclForm cpclForm = CpclForm::kHex;
  // Framing, each off by default so that a stream can go into the middle of a receipt.
  Align align = Align::kNone;
  bool init = false;   // initialise the printer before the logo
  uint32_t feed = 0;   // 0..255 lines fed after the logo
  bool cut = false;    // feed to the cutter and cut after the logo
  // The paper's printable dots across (a label's width), 0 when not known; with labelHeight
  // (a label format's dots down the label) a label stream is that label's size, not the
  // picture's. A picture wider (or taller) than these is refused.
  uint32_t paperWidth = 0;
  uint32_t labelHeight = 0;
};

// Dots from the left edge of the paper or label to the logo: what align leaves beside a
// picture `width` dots across (0 without a paper width).
uint32_t LeftMargin(const EncodeOptions& options, uint32_t width);

// One option as front ends name it, with its values: a number in [min, max], one of
// `choices` (in the order of the enumeration, or off/on), or a name by `rule`.
struct OptionRow {
  Option option;
  const char* name;  // "band-rows"
  const char* summary;
  uint32_t min;  // numbers only
  uint32_t max;
  std::span<const char* const> choices;  // choices only
  const char* rule;                      // names only: what the name must be
  const char* defaultValue;              // its text; "" for none
  bool flag = false;  // off/on: front ends may take the option's name alone for on
};

// Every option, in the order lists show them.
std::span<const OptionRow> OptionRows();
const OptionRow* FindOption(std::string_view name);
const OptionRow& RowOf(Option option);

// Sets `option` from its text ("255", "acs", "on", "LOGO") and returns "", or the words that
// say which values it takes. Does not check that options.format takes it.
std::string SetOption(EncodeOptions& options, const OptionRow& option, std::string_view text);

enum class Refusal {
  kNone,
  kEmpty,         // no width or no height
  kBadPlanes,     // a plane shorter than RowBytes(width) * height
  kTooWide,       // beyond FormatLimits::maxWidth, or wider than the paper
  kTooTall,       // beyond FormatLimits::maxHeight, or taller than the label
  kTwoColors,     // a second plane for a one-colour format
  kBadKey,        // a key character outside 32..126
  kBadOption,     // an option outside its range, or given to a format that does not take it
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

// The same, and against the paper's width and the label's height of `options`.
Encoded CheckFits(const EncodeOptions& options, uint32_t width, uint32_t height,
                  bool twoColor);

// Whether the options suit their format, before any picture: each option one the format takes
// or at its default, within its range, and none at odds with another (kBadOption), or kNone.
Encoded CheckOptions(const EncodeOptions& options);

// The whole command stream for `image` in `options.format`. Without framing options it adds
// no initialise, alignment, cut or feed commands: the stream prints (or, for a format that
// takes a key, stores) the picture and nothing else.
Encoded Encode(const DotImage& image, const EncodeOptions& options);

// GS ( L function 69: prints the non-volatile logo stored under `key` at normal size;
// refused (kBadKey) for a key character outside 32..126.
Encoded NvPrintCommand(NvKey key);

// GS ( L function 66: deletes the non-volatile logo stored under `key`; without a key,
// function 65 deletes every stored logo. Refused (kBadKey) like NvPrintCommand.
Encoded NvDeleteCommand(std::optional<NvKey> key);

// The ZPL label that prints the graphic stored under options.graphicName (^XG at 0,0), or
// with options.fragment its field alone; refused (kBadOption) without a valid name or with
// options that only a picture's stream takes.
Encoded StoredGraphicLabel(const EncodeOptions& options);

}  // namespace dedovezir::printer
