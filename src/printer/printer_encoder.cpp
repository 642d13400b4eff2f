/*
 * Turns a picture of dots into a printer's command stream, or into a refusal that says what to
 * change. Encode checks the size and colours, then the plane lengths, the key and the options;
 * only after that does it pad the picture if alignment needs it, bound the stream's length and let
 * the format's writer append between the framing head and tail. The same checks serve callers that
 * have no picture yet, so an early answer and Encode's agree. What a format can do is read from
 * its table row, and the stored-logo and stored-graphic commands go through the same key and
 * option checks.
 */
#include "printer/printer_encoder.h"

#include <new>
#include <stdexcept>

#include "printer/stream_writers.h"
#include "platform/word_list.h"

namespace dedovezir::printer {
namespace {

// This is one byte short of 4 GiB, so an accepted length also fits a 32-bit size_t when Encode
// reserves it.
constexpr uint64_t kMaxStreamBytes = UINT32_MAX;
constexpr char kLowestKeyChar = 32;
constexpr char kHighestKeyChar = 126;

// Builds the result afresh, so a refusal carries no bytes even when a stream was partly written.
Encoded Refuse(Refusal refusal, std::string message) {
  Encoded result;
  result.refusal = refusal;
  result.message = std::move(message);
  return result;
}

// Bytes from 128 up fail whichever way char is signed: as negative values they are below 32, as
// positive ones above 126.
bool ValidKey(NvKey key) {
  for (char c : key) {
    if (c < kLowestKeyChar || c > kHighestKeyChar) return false;
  }
  return true;
}

Encoded BadKey() {
  return Refuse(Refusal::kBadKey, std::string("the key must be ") + kNvKeyRule);
}

// "a, b or c": the formats that print two colours.
std::string TwoColorFormatNames() {
  // Collected from the table so that the advice in CheckFits follows any format added there.
  std::vector<const char*> names;
  for (const FormatRow& row : Formats()) {
    if (row.twoColors) names.push_back(row.name);
  }
  return platform::JoinedWords(names);
}

// "a, b or c" of the options `format` takes.
std::string OptionNames(Format format) {
  // For a format whose option set is 0, such as escpos-nv, no name is collected; OptionProblem
  // words that case separately.
  std::vector<const char*> names;
  for (const OptionRow& row : OptionRows()) {
    if (Takes(format, row.option)) names.push_back(row.name);
  }
  return platform::JoinedWords(names);
}

// Why the framing and the paper do not suit the format, or "".
std::string FramingProblem(const EncodeOptions& options) {
  const Format format = options.format;
  const std::string name = format->name;
  const OptionRow& feed = RowOf(Option::kFeed);
  if (options.feed > feed.max) {
    return "feed is a number from " + std::to_string(feed.min) + " to " +
           std::to_string(feed.max) + ", not " + std::to_string(options.feed);
  }
  // CheckFits looks at the picture's own width, but a picture padded for alignment grows towards
  // the paper's width. Bounding the paper by the format's limit keeps the padded rows within what
  // the command can carry.
  if (options.paperWidth > format->limits.maxWidth) {
    return name + " takes at most " + std::to_string(format->limits.maxWidth) +
           " dots across, the paper has " + std::to_string(options.paperWidth);
  }
  // A maxHeight of 0 means no limit, so it must not be compared as a number.
  if (format->limits.maxHeight != 0 && options.labelHeight > format->limits.maxHeight) {
    return name + " takes at most " + std::to_string(format->limits.maxHeight) +
           " rows, the label has " + std::to_string(options.labelHeight);
  }
  // Everything below concerns alignment only; a stream without it needs no paper width.
  if (options.align == Align::kNone) return "";
  if (!options.graphicName.empty()) {
    return "with graphic-name the stream stores the graphic and prints nothing: it has no "
           "place on the label to align";
  }
  if (options.fragment && name == "zpl") {
    return "the zpl fragment has no position of its own (the ^FO before it is the label's): "
           "align places the logo in a whole label";
  }
  // A margin can be computed only against a known width. Label formats (no framing) and receipt
  // formats that pad with white dots therefore need paperWidth, while a format with an alignment
  // command leaves the placing to the printer.
  if (options.paperWidth == 0 && (format->framing == nullptr || PadsForAlign(options))) {
    return format->framing == nullptr
               ? "align places the logo on the label: give the label's size (label)"
               : name + " has no alignment command: give the paper's width (paper) to align "
                        "the logo against";
  }
  return "";
}

// Compares with a default-constructed EncodeOptions, so the header's initialisers are the only
// definition of a default. A new Option needs a case here: without one it counts as default, and
// OptionProblem would let it pass for formats that do not take it.
bool IsDefault(const EncodeOptions& options, Option option) {
  const EncodeOptions defaults;
  switch (option) {
    case Option::kDpi: return options.dpi == defaults.dpi;
    case Option::kBandRows: return options.bandRows == defaults.bandRows;
    case Option::kCompression: return options.compression == defaults.compression;
    case Option::kGraphicName: return options.graphicName.empty();
    case Option::kFragment: return options.fragment == defaults.fragment;
    case Option::kLabelSize: return options.labelSize == defaults.labelSize;
    case Option::kCpclForm: return options.cpclForm == defaults.cpclForm;
    case Option::kAlign: return options.align == defaults.align;
    case Option::kInit: return options.init == defaults.init;
    case Option::kFeed: return options.feed == defaults.feed;
    case Option::kCut: return options.cut == defaults.cut;
  }
  return true;
}

// Why the options do not suit their format, or "": each option is one the format takes or
// has its default, within its range, and not at odds with another.
std::string OptionProblem(const EncodeOptions& options) {
  const Format format = options.format;
  const std::string name = format->name;
  // An option the format does not take is tolerated at its default, since EncodeOptions always
  // holds a value for every option. With zpl, feed = 0 passes and feed = 3 is refused; the first
  // offending row ends the search.
  for (const OptionRow& row : OptionRows()) {
    if (Takes(format, row.option) || IsDefault(options, row.option)) continue;
    const std::string taken = OptionNames(format);
    return name + " takes no " + row.name + " option" +
           (taken.empty() ? " (it takes none)" : " (it takes " + taken + ")");
  }
  const OptionRow& dpi = RowOf(Option::kDpi);
  // The ranges are tested here as well as in SetOption because a caller can fill EncodeOptions
  // directly.
  if (options.dpi < dpi.min || options.dpi > dpi.max) {
    return "dpi is a number from " + std::to_string(dpi.min) + " to " + std::to_string(dpi.max) +
           ", not " + std::to_string(options.dpi);
  }
  const OptionRow& bandRows = RowOf(Option::kBandRows);
  // A bandRows of 0 must not get past this point: RasterStreamSize divides by it, and the loop in
  // WriteRaster would never advance.
  if (options.bandRows < bandRows.min || options.bandRows > bandRows.max) {
    return "band-rows is a number from " + std::to_string(bandRows.min) + " to " +
           std::to_string(bandRows.max) + ", not " + std::to_string(options.bandRows);
  }
  // Requires the full form, not merely a valid name. "LOGO" parses to "R:LOGO.GRF", which differs
  // from the text given, so it is refused here; an invalid name parses to nullopt, which also
  // compares unequal.
  if (!options.graphicName.empty() && ParseGraphicName(options.graphicName) != options.graphicName) {
    return std::string("graphic-name must be ") + kGraphicNameRule + ", not '" +
           options.graphicName + "'";
  }
  if (options.compression == ZplCompression::kZ64 && !HasZ64()) {
    return "compression z64 needs zlib, which this build has none of: use acs";
  }
  // Storing writes no label, so options that shape one contradict it. StoredGraphicLabel clears
  // fragment in a copy before it calls this function, because there the two do go together.
  if (!options.graphicName.empty() && (options.fragment || options.labelSize)) {
    return std::string("with graphic-name the stream stores the graphic and prints nothing: "
                       "give ") +
           (options.fragment ? "fragment" : "label-size") +
           " to the label that prints the stored graphic";
  }
  if (options.fragment && options.labelSize) {
    return "label-size applies to a whole label, fragment writes none: choose one";
  }
  return FramingProblem(options);
}

Encoded BadOption(const std::string& problem) { return Refuse(Refusal::kBadOption, problem); }

}  // namespace

// Measures with default options, so the result does not hold for a stream with other settings,
// such as smaller bands; Encode passes its own options instead.
uint64_t StreamSizeFunction::operator()(const DotImage& image) const {
  return size(image, EncodeOptions{});
}

Format FindFormat(std::string_view name) {
  for (const FormatRow& row : Formats()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// A one-colour format keeps its ordinary limits even when asked for two colours, because its
// twoColorLimits are left at zero and would refuse every width.
FormatLimits LimitsOf(Format format, bool twoColor) {
  return twoColor && format->twoColors ? format->twoColorLimits : format->limits;
}

// The size counts bytes, not characters: a single accented letter in UTF-8 passes the length test
// with two bytes, and ValidKey then refuses it.
std::optional<NvKey> ParseNvKey(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  const NvKey key = {text[0], text[1]};
  if (!ValidKey(key)) return std::nullopt;
  return key;
}

Encoded CheckFits(const EncodeOptions& options, uint32_t width, uint32_t height,
                  bool twoColor) {
  // The format's own limits come first, so a picture that breaks both them and the paper's width
  // is reported against the format.
  if (Encoded fits = CheckFits(options.format, width, height, twoColor); !fits) return fits;
  // Having no receipt framing is what marks a label format; here it only chooses the word in the
  // message.
  const bool label = options.format->framing == nullptr;
  // A width of 0 means the paper is not known, and the comparison is skipped; labelHeight works
  // the same way below.
  if (options.paperWidth != 0 && width > options.paperWidth) {
    return Refuse(Refusal::kTooWide, "the picture is " + std::to_string(width) +
                                         " dots across, the " + (label ? "label" : "paper") +
                                         " " + std::to_string(options.paperWidth) +
                                         ": make it narrower or choose a wider one");
  }
  if (options.labelHeight != 0 && height > options.labelHeight) {
    return Refuse(Refusal::kTooTall, "the picture is " + std::to_string(height) +
                                         " rows tall, the label " +
                                         std::to_string(options.labelHeight) +
                                         ": make it shorter or choose a longer label");
  }
  return {};
}

Encoded CheckFits(Format format, uint32_t width, uint32_t height, bool twoColor) {
  const std::string name = format->name;
  if (width == 0 || height == 0) {
    return Refuse(Refusal::kEmpty, "the picture is empty (" + std::to_string(width) + " x " +
                                       std::to_string(height) + " dots)");
  }
  // This has to come before the limits are looked up, so that a second colour is refused for its
  // own reason and not for a size.
  if (twoColor && !format->twoColors) {
    return Refuse(Refusal::kTwoColors,
                  name + " prints one colour: use " + TwoColorFormatNames() + " for two colours");
  }
  const FormatLimits limits = LimitsOf(format, twoColor);
  if (width > limits.maxWidth) {
    return Refuse(Refusal::kTooWide, name + " takes at most " + std::to_string(limits.maxWidth) +
                                         " dots across, the picture has " +
                                         std::to_string(width) + ": make it narrower");
  }
  if (limits.maxHeight != 0 && height > limits.maxHeight) {
    return Refuse(Refusal::kTooTall, name + " takes at most " +
                                         std::to_string(limits.maxHeight) +
                                         " rows, the picture has " + std::to_string(height) +
                                         ": make it shorter");
  }
  return {};
}

Encoded Encode(const DotImage& image, const EncodeOptions& options) {
  if (Encoded fits = CheckFits(options, image.width, image.height, image.twoColor()); !fits) {
    return fits;
  }
  const uint64_t planeBytes = RowBytes(image.width) * image.height;
  // Only the second plane may be empty. An empty first plane is refused, since the writers read it
  // for every row. A longer plane is accepted: 9 x 3 dots need 2 * 3 = 6 bytes, and bytes after
  // those do not matter.
  for (const std::span<const uint8_t>* plane : {&image.first, &image.second}) {
    if (plane == &image.second && plane->empty()) continue;  // one colour
    if (plane->size() < planeBytes) {
      return Refuse(Refusal::kBadPlanes,
                    "a dot plane holds " + std::to_string(plane->size()) + " bytes, " +
                        std::to_string(image.width) + " x " + std::to_string(image.height) +
                        " dots need " + std::to_string(planeBytes));
    }
  }
  // Formats that store nothing ignore the key, so an unusable one does not stop them.
  if (options.format->takesKey && !ValidKey(options.key)) return BadKey();
  if (const std::string problem = OptionProblem(options); !problem.empty()) {
    return BadOption(problem);
  }
  Encoded result;
  // Padding copies the planes and the stream grows in memory, so both stay inside the try and
  // running out becomes a refusal instead of an exception for the caller.
  try {
    // A language without an alignment command gets its logo with white dots on the left.
    const uint32_t margin = PadsForAlign(options) ? LeftMargin(options, image.width) : 0;
    // `written` only views the planes that `padded` owns, so `padded` must live until the writer
    // has returned. Without a margin nothing is copied and the view is the caller's own picture.
    const DotPlanes padded = margin > 0 ? PaddedOnTheLeft(image, margin) : DotPlanes{};
    const DotImage written = margin > 0 ? padded.View() : image;
    // Measures the padded picture, not the original, because the white dots travel in the stream
    // too; the framing bytes are added on top.
    const uint64_t streamBytes =
        options.format->streamSize(written, options) + FramingSize(options);
    if (streamBytes > kMaxStreamBytes) {
      return Refuse(Refusal::kTooLarge, std::string("the ") + options.format->name +
                                            " stream would exceed 4 GiB: make the picture "
                                            "smaller");
    }
    result.bytes.reserve(static_cast<size_t>(streamBytes));
    // The three calls append to one stream, so their order is the order the printer obeys:
    // initialising and aligning before the logo, feeding and cutting after it.
    AppendFramingHead(options, result.bytes);
    options.format->write(written, options, result.bytes);
    AppendFramingTail(options, result.bytes);
  } catch (const std::bad_alloc&) {
    return Refuse(Refusal::kMemory, "not enough memory for the printer stream");
  } catch (const std::length_error&) {  // beyond what a vector holds on a 32-bit machine
    return Refuse(Refusal::kMemory, "not enough memory for the printer stream");
  }
  return result;
}

// Looks at neither the key nor the picture, so Encode can still refuse options that pass here.
Encoded CheckOptions(const EncodeOptions& options) {
  if (const std::string problem = OptionProblem(options); !problem.empty()) {
    return BadOption(problem);
  }
  return {};
}

Encoded NvPrintCommand(NvKey key) {
  if (!ValidKey(key)) return BadKey();
  Encoded result;
  WriteNvPrint(key, result.bytes);
  return result;
}

Encoded NvDeleteCommand(std::optional<NvKey> key) {
  // An invalid key is refused and never treated as a missing one, which would delete every stored
  // logo.
  if (key && !ValidKey(*key)) return BadKey();
  Encoded result;
  WriteNvDelete(key, result.bytes);
  return result;
}

Encoded StoredGraphicLabel(const EncodeOptions& options) {
  EncodeOptions recall = options;
  // OptionProblem refuses fragment together with graphic-name, which is right for storing but not
  // for recalling. Only this copy is changed: the writer below gets the original options and so
  // still sees fragment.
  recall.fragment = false;  // the label's own option, not the stored stream's
  if (std::string_view(options.format->name) != "zpl") {
    return BadOption(std::string("a stored graphic is printed by zpl labels, not ") +
                     options.format->name);
  }
  if (options.graphicName.empty()) {
    return BadOption(std::string("the stored graphic's graphic-name is needed: ") +
                     kGraphicNameRule);
  }
  // OptionProblem would accept a compression alongside graphic-name, since a stored graphic can be
  // compressed; the recalling label carries no graphic data, so it is refused here.
  if (options.compression != ZplCompression::kNone || options.labelSize) {
    return BadOption(
        "the label that prints a stored graphic takes graphic-name and fragment only");
  }
  if (const std::string problem = OptionProblem(recall); !problem.empty()) {
    return BadOption(problem);
  }
  Encoded result;
  WriteZplRecall(options, result.bytes);
  return result;
}

}  // namespace dedovezir::printer
