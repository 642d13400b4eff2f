#include "host/printer_options.h"

#include <new>
#include <vector>

#include "host/json_text.h"
#include "host/vocabulary.h"
#include "platform/word_list.h"

namespace dedovezir::host {
namespace {

Failure ByOption(std::string message) { return {Status::ParamError, std::move(message), true}; }

std::string Joined(const std::vector<std::string>& names, const char* last) {
  return platform::JoinedWords(names, last);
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
  return JsonList(printer::OptionRows(), [](const printer::OptionRow& row) {
    JsonObject option;
    option.Add("name", JsonQuoted(row.name))
        .Add("summary", JsonQuoted(row.summary))
        .Add("formats", JsonNames(FormatsTaking(row.option)));
    if (!row.choices.empty()) {
      option.Add("choices", JsonNames(row.choices));
    } else if (row.rule != nullptr) {
      option.Add("rule", JsonQuoted(row.rule));
    } else {
      option.Add("min", JsonNumber(row.min)).Add("max", JsonNumber(row.max));
    }
    return option.Add("default", JsonQuoted(row.defaultValue)).Close();
  });
}

std::string DescribeFormatOptions(printer::Format format) {
  std::vector<std::string> names;
  for (const printer::OptionRow& row : printer::OptionRows()) {
    if (printer::Takes(format, row.option)) names.emplace_back(row.name);
  }
  return JsonNames(names);
}

}  // namespace dedovezir::host
