#include "host/description.h"

#include "host/source_formats.h"
#include "host/status_words.h"
#include "host/vocabulary.h"

namespace dedovezir::host {
namespace {

// The tables hold plain ASCII text; quotes and backslashes are escaped all the same.
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c != 0; ++c) {
    if (*c == '"' || *c == '\\') out += '\\';
    out += *c;
  }
  return out + "\"";
}

template <typename Rows, typename Write>
std::string List(const Rows& rows, Write write) {
  std::string out = "[";
  bool first = true;
  for (const auto& row : rows) {
    if (!first) out += ",";
    first = false;
    out += "{" + write(row) + "}";
  }
  return out + "]";
}

std::string Field(const char* name, const std::string& value) {
  return Quoted(name) + ":" + value;
}

std::string Number(int64_t value) { return std::to_string(value); }
std::string Flag(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string DescribeVocabulary() {
  const std::string statuses = List(AllStatusWords(), [](const StatusWords& row) {
    return Field("code", Number(row.code)) + "," + Field("name", Quoted(row.name)) + "," +
           Field("words", Quoted(row.words));
  });
  const std::string colors = List(ColorNames(), [](const NamedColor& row) {
    return Field("name", Quoted(row.name)) + "," + Field("value", Number(row.value)) + "," +
           Field("printsAsItself", Flag(PrintsAsItself(row.value)));
  });
  const std::string halftones = List(Halftones(), [](const HalftoneName& row) {
    return Field("name", Quoted(row.name)) + "," + Field("value", Number(row.value)) + "," +
           Field("summary", Quoted(row.summary));
  });
  const std::string printers = List(printer::Formats(), [](const printer::FormatRow& row) {
    return Field("name", Quoted(row.name)) + "," + Field("summary", Quoted(row.summary)) + "," +
           Field("twoColors", Flag(row.twoColors)) + "," + Field("takesKey", Flag(row.takesKey)) +
           "," + Field("maxWidth", Number(row.limits.maxWidth)) + "," +
           Field("maxHeight", Number(row.limits.maxHeight)) + "," +
           Field("twoColorMaxWidth", Number(row.twoColorLimits.maxWidth)) + "," +
           Field("twoColorMaxHeight", Number(row.twoColorLimits.maxHeight));
  });
  const std::string sources = List(SourceFormats(), [](const SourceFormat& row) {
    return Field("name", Quoted(row.name)) + "," + Field("summary", Quoted(row.summary));
  });
  const printer::NvKey key = printer::kDefaultNvKey;
  const std::string defaults =
      "{" + Field("halftone", Number(kDefaultHalftone)) + "," +
      Field("brightness", Number(kDefaultBrightness)) + "," +
      Field("color", Number(kDefaultColor)) + "," +
      Field("secondColor", Number(kDefaultSecondColor)) + "," +
      Field("maxPixels", Number(kDefaultMaxPixels)) + "," +
      Field("key", Quoted(std::string(key.begin(), key.end()).c_str())) + "}";
  return "{" + Field("statuses", statuses) + "," + Field("colors", colors) + "," +
         Field("halftones", halftones) + "," + Field("printers", printers) + "," +
         Field("sources", sources) + "," + Field("keyRule", Quoted(printer::kNvKeyRule)) + "," +
         Field("defaults", defaults) + "}";
}

}  // namespace dedovezir::host
