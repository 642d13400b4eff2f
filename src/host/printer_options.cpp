#include "host/printer_options.h"

#include <new>
#include <vector>

#include "host/vocabulary.h"

namespace dedovezir::host {
namespace {

Failure ByOption(std::string message) { return {Status::ParamError, std::move(message), true}; }

std::string Joined(const std::vector<std::string>& names, const char* last) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? last : ", ";
    list += names[i];
  }
  return list;
}

std::vector<std::string> FormatsTaking(printer::Option option) {
  std::vector<std::string> names;
  for (const printer::FormatRow& row : printer::Formats()) {
    if (printer::Takes(&row, option)) names.emplace_back(row.name);
  }
  return names;
}

std::string AllOptionNames() {
  std::vector<std::string> names;
  for (const printer::OptionRow& row : printer::OptionRows()) names.emplace_back(row.name);
  return Joined(names, " or ");
}

// The tables hold plain ASCII; quotes and backslashes are escaped all the same.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string QuotedList(const std::vector<std::string>& names) {
  std::string out = "[";
  for (const std::string& name : names) out += (out.size() > 1 ? "," : "") + Quoted(name);
  return out + "]";
}

Result<printer::EncodeOptions> ParseSettings(std::string_view format,
                                             std::optional<std::string_view> key,
                                             const PrinterOptionTexts& options) {
  Result<printer::EncodeOptions> chosen = PrinterOptions(format, key);
  if (!chosen) return chosen;
  for (const auto& [name, text] : options) {
    const printer::OptionRow* row = printer::FindOption(name);
    if (row == nullptr) {
      return ByOption("unknown printer option '" + name + "' (" + AllOptionNames() + ")");
    }
    if (!printer::Takes(chosen->format, row->option)) {
      const std::string taken = PrinterOptionNames(chosen->format);
      return ByOption(std::string(row->name) + " applies to the printer format " +
                      Joined(FormatsTaking(row->option), " or ") + " only; " +
                      chosen->format->name +
                      (taken.empty() ? " takes no options" : " takes " + taken));
    }
    if (const std::string problem = printer::SetOption(*chosen, *row, text); !problem.empty()) {
      return ByOption(problem);
    }
  }
  return chosen;
}

Failure OutOfMemory() { return {Status::MemoryError, "not enough memory for the printer options"}; }

}  // namespace

std::string PrinterOptionValues(const printer::OptionRow& option) {
  if (!option.choices.empty()) {
    return Joined(std::vector<std::string>(option.choices.begin(), option.choices.end()), " or ");
  }
  if (option.rule != nullptr) return option.rule;
  return "a number from " + std::to_string(option.min) + " to " + std::to_string(option.max);
}

std::string PrinterOptionNames(printer::Format format) {
  std::vector<std::string> names;
  for (const printer::OptionRow& row : printer::OptionRows()) {
    if (printer::Takes(format, row.option)) names.emplace_back(row.name);
  }
  return Joined(names, " and ");
}

Result<printer::EncodeOptions> PrinterSettings(std::string_view format,
                                               std::optional<std::string_view> key,
                                               const PrinterOptionTexts& options) {
  try {
    Result<printer::EncodeOptions> chosen = ParseSettings(format, key, options);
    if (!chosen) return chosen;
    if (const printer::Encoded fits = printer::CheckOptions(*chosen); !fits) {
      return ByOption(fits.message);
    }
    return chosen;
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

Result<Output> PrintStoredGraphic(const PrinterOptionTexts& options) {
  try {
    Result<printer::EncodeOptions> chosen = ParseSettings("zpl", std::nullopt, options);
    if (!chosen) return chosen.failure();
    printer::Encoded encoded = printer::StoredGraphicLabel(*chosen);
    if (!encoded) return ByOption(encoded.message);
    return Output(std::move(encoded.bytes));
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

std::string DescribePrinterOptions() {
  std::string out = "[";
  for (const printer::OptionRow& row : printer::OptionRows()) {
    if (out.size() > 1) out += ',';
    out += "{\"name\":" + Quoted(row.name) + ",\"summary\":" + Quoted(row.summary) +
           ",\"formats\":" + QuotedList(FormatsTaking(row.option));
    if (!row.choices.empty()) {
      out += ",\"choices\":" +
             QuotedList(std::vector<std::string>(row.choices.begin(), row.choices.end()));
    } else if (row.rule != nullptr) {
      out += ",\"rule\":" + Quoted(row.rule);
    } else {
      out += ",\"min\":" + std::to_string(row.min) + ",\"max\":" + std::to_string(row.max);
    }
    out += ",\"default\":" + Quoted(row.defaultValue) + "}";
  }
  return out + "]";
}

std::string DescribeFormatOptions(printer::Format format) {
  std::vector<std::string> names;
  for (const printer::OptionRow& row : printer::OptionRows()) {
    if (printer::Takes(format, row.option)) names.emplace_back(row.name);
  }
  return QuotedList(names);
}

}  // namespace dedovezir::host
