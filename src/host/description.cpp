#include "host/description.h"

#include <string_view>
#include <utility>

#include "host/printer_options.h"
#include "host/source_formats.h"
#include "host/status_words.h"
#include "host/vocabulary.h"

namespace dedovezir::host {
namespace {

// The tables hold plain ASCII text; quotes and backslashes are escaped all the same.
std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string Number(int64_t value) { return std::to_string(value); }
std::string Flag(bool value) { return value ? "true" : "false"; }

// A JSON object built field by field, each value already JSON.
class Object {
 public:
  Object& Add(const char* name, const std::string& value) {
    text_ += text_.size() > 1 ? "," : "";
    text_ += Quoted(name);
    text_ += ':';
    text_ += value;
    return *this;
  }
  std::string Close() {
    text_ += '}';
    return std::move(text_);
  }

 private:
  std::string text_ = "{";
};

template <typename Rows, typename Write>
std::string List(const Rows& rows, Write write) {
  std::string out = "[";
  for (const auto& row : rows) {
    if (out.size() > 1) out += ',';
    out += write(row);
  }
  out += ']';
  return out;
}

}  // namespace

std::string DescribeVocabulary() {
  const std::string statuses = List(AllStatusWords(), [](const StatusWords& row) {
    return Object()
        .Add("code", Number(row.code))
        .Add("name", Quoted(row.name))
        .Add("words", Quoted(row.words))
        .Close();
  });
  const std::string colors = List(ColorNames(), [](const NamedColor& row) {
    return Object()
        .Add("name", Quoted(row.name))
        .Add("value", Number(row.value))
        .Add("printsAsItself", Flag(PrintsAsItself(row.value)))
        .Close();
  });
  const std::string halftones = List(Halftones(), [](const HalftoneName& row) {
    return Object()
        .Add("name", Quoted(row.name))
        .Add("value", Number(row.value))
        .Add("summary", Quoted(row.summary))
        .Add("pipeline", Quoted(row.pipeline == HalftonePipeline::kTone ? "tone" : "export"))
        .Close();
  });
  // The tone settings that the tone-keeping methods read.
  const std::string tone =
      Object()
          .Add("gamma", Object()
                            .Add("default", Number(kDefaultGamma))
                            .Add("min", Number(kMinGamma))
                            .Add("max", Number(kMaxGamma))
                            .Add("darkness", Number(kDefaultGamma))
                            .Add("linearLight", Number(kLinearLightGamma))
                            .Add("summary", Quoted("ink cover 1 - (grey / 255)^(gamma / 100), "
                                                   "in hundredths"))
                            .Close())
          .Add("stretch", Object()
                              .Add("default", Flag(kDefaultStretch))
                              .Add("summary", Quoted("one levels stretch for all three channels"))
                              .Close())
          .Close();
  const std::string printers = List(printer::Formats(), [](const printer::FormatRow& row) {
    return Object()
        .Add("name", Quoted(row.name))
        .Add("summary", Quoted(row.summary))
        .Add("twoColors", Flag(row.twoColors))
        .Add("takesKey", Flag(row.takesKey))
        .Add("maxWidth", Number(row.limits.maxWidth))
        .Add("maxHeight", Number(row.limits.maxHeight))
        .Add("twoColorMaxWidth", Number(row.twoColorLimits.maxWidth))
        .Add("twoColorMaxHeight", Number(row.twoColorLimits.maxHeight))
        .Add("options", DescribeFormatOptions(&row))
        .Close();
  });
  const std::string sources = List(SourceFormats(), [](const SourceFormat& row) {
    return Object().Add("name", Quoted(row.name)).Add("summary", Quoted(row.summary)).Close();
  });
  const printer::NvKey key = printer::kDefaultNvKey;
  const std::string defaults = Object()
                                   .Add("halftone", Number(kDefaultHalftone))
                                   .Add("brightness", Number(kDefaultBrightness))
                                   .Add("color", Number(kDefaultColor))
                                   .Add("secondColor", Number(kDefaultSecondColor))
                                   .Add("gamma", Number(kDefaultGamma))
                                   .Add("stretch", Flag(kDefaultStretch))
                                   .Add("maxPixels", Number(kDefaultMaxPixels))
                                   .Add("key", Quoted(std::string_view(key.data(), key.size())))
                                   .Close();
  return Object()
      .Add("statuses", statuses)
      .Add("colors", colors)
      .Add("halftones", halftones)
      .Add("tone", tone)
      .Add("printers", printers)
      .Add("sources", sources)
      .Add("keyRule", Quoted(printer::kNvKeyRule))
      .Add("printerOptions", DescribePrinterOptions())
      .Add("defaults", defaults)
      .Close();
}

}  // namespace dedovezir::host
