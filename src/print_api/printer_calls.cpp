// The printer streams: a picture's, a stored logo's and a stored graphic's label.
#include <optional>
#include <string_view>
#include <utility>

#include "calls.h"
#include "host/logo_colors.h"
#include "host/printer_options.h"
#include "host/vocabulary.h"
#include "printer_record.h"

namespace dedovezir::print_api {
namespace {

// Turns the record's two parallel arrays into one lookup of option texts, shared by SettingsOf and
// dedovezir_stored_graphic. Entry i of optionNames belongs to entry i of optionValues. Whether a
// name is known is not judged here; only the shape of the arrays and repeated names are.
host::Result<host::PrinterOptionTexts> OptionTexts(const DedovezirPrinterOptions& printer) {
  host::PrinterOptionTexts texts;
  // With a count of 0 neither array is looked at, so both may be null.
  if (printer.optionCount == 0) return texts;
  if (printer.optionNames == nullptr || printer.optionValues == nullptr) {
    return Refused("optionCount is " + std::to_string(printer.optionCount) +
                   ", but optionNames or optionValues is a null pointer");
  }
  for (uint32_t i = 0; i < printer.optionCount; ++i) {
    const char* name = printer.optionNames[i];
    const char* value = printer.optionValues[i];
    // The index in the message counts from 0, as the caller's arrays do.
    if (name == nullptr || value == nullptr) {
      return Refused("printer option " + std::to_string(i) + " has a null name or value");
    }
    // emplace leaves an existing entry alone and reports false, which is how a repeat shows. For
    // the names a, b, a the third round (i = 2) is refused instead of one value silently winning.
    if (!texts.emplace(name, value).second) {
      return Refused(std::string("the printer option ") + name + " is given twice");
    }
  }
  return texts;
}

// Where the record holds what only dedovezir_encode reads, it is checked for every call
// alike: an unknown twoColor is refused wherever it is.
std::optional<host::Failure> CheckTwoColor(const DedovezirPrinterOptions& printer) {
  if (printer.twoColor == 0 || printer.twoColor == 1) return std::nullopt;
  return Refused("twoColor is " + std::to_string(printer.twoColor) + "; give 1 or 0");
}

}  // namespace

// Reads the record's fields without looking at its size, so CheckPrinterRecord has to come first.
// The first problem found is the one reported: twoColor, then the format, then the options, then
// whatever PrinterSettings refuses.
host::Result<printer::EncodeOptions> SettingsOf(const DedovezirPrinterOptions& printer) {
  if (std::optional<host::Failure> refused = CheckTwoColor(printer)) return std::move(*refused);
  if (printer.format == nullptr) {
    return Refused("no printer format (a null pointer); give " + host::PrinterFormatNames());
  }
  host::Result<host::PrinterOptionTexts> texts = OptionTexts(printer);
  if (!texts) return texts.failure();
  // A null key is passed on as no key at all, which stays distinct from a key with text; a
  // string_view must not be built from a null pointer.
  return host::PrinterSettings(
      printer.format,
      printer.key != nullptr ? std::optional<std::string_view>(printer.key) : std::nullopt,
      *texts);
}

}  // namespace dedovezir::print_api

using namespace dedovezir;
using print_api::Deliver;

// Value initialisation zeroes every field but the two set below. The format therefore starts as
// null, which SettingsOf refuses, so a caller must set it before encoding, while the zero
// optionCount and maxPixels already stand for no options and the usual pixel limit.
extern "C" int32_t DEDOVEZIR_CALL dedovezir_init_printer_options(DedovezirPrinterOptions* options,
                                                                 uint32_t size) {
  DedovezirPrinterOptions defaults{};
  defaults.secondColor = host::kDefaultSecondColor;
  defaults.twoColor = 1;
  return print_api::InitRecord(options, size, defaults, print_api::kOldestPrinterOptions);
}

extern "C" int32_t DEDOVEZIR_CALL dedovezir_encode(const uint8_t* source, size_t sourceSize,
                                                   const DedovezirPrinterOptions* printer,
                                                   DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    // Must precede every other use of printer, which is dereferenced from the next statement on.
    if (auto refused = print_api::CheckPrinterRecord(printer)) return Deliver(*refused, output);
    host::Result<printer::EncodeOptions> settings = print_api::SettingsOf(*printer);
    if (!settings) return Deliver(settings.failure(), output);
    // Stays empty when twoColor is 0, and the record's secondColor is then neither checked nor
    // used. SettingsOf has already refused values other than 0 and 1.
    std::optional<uint32_t> secondColor;
    if (printer->twoColor == 1) {
      secondColor = printer->secondColor;
      if (auto refused = host::CheckSecondColor(printer->secondColor,
                                                print_api::HexColor(printer->secondColor),
                                                "secondColor")) {
        return Deliver(*refused, output);
      }
    }
    // The source is opened only after the settings have passed, so a wrong option is reported
    // before any fault in the picture.
    host::Result<host::Source> opened =
        print_api::OpenBytes(source, sourceSize, printer->maxPixels);
    if (!opened) return Deliver(opened.failure(), output);
    return Deliver(host::PrintBitmap(std::move(*opened), *settings, secondColor), output);
  });
}

extern "C" int32_t DEDOVEZIR_CALL dedovezir_stored_logo(const char* key,
                                                        DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    // A null key reaches StoredLogoKey as an absent one, so the decision on a missing key and its
    // wording lie with the host.
    const host::Result<printer::NvKey> parsed = host::StoredLogoKey(
        key != nullptr ? std::optional<std::string_view>(key) : std::nullopt);
    if (!parsed) return Deliver(parsed.failure(), output);
    return Deliver(host::PrintStoredLogo(*parsed), output);
  });
}

extern "C" int32_t DEDOVEZIR_CALL dedovezir_stored_graphic(const DedovezirPrinterOptions* printer,
                                                           DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    if (auto refused = print_api::CheckPrinterRecord(printer)) return Deliver(*refused, output);
    // The null test comes first because string_view would read through the pointer. The comparison
    // is exact, so "ZPL" in capitals is refused.
    if (printer->format == nullptr || std::string_view(printer->format) != "zpl") {
      return Deliver(print_api::Refused("a stored graphic is printed by the format zpl only"),
                     output);
    }
    if (printer->key != nullptr) {
      return Deliver(print_api::Refused("zpl takes no key; the graphic's name is the option "
                                        "graphic-name"),
                     output);
    }
    host::Result<host::PrinterOptionTexts> texts = print_api::OptionTexts(*printer);
    if (!texts) return Deliver(texts.failure(), output);
    return Deliver(host::PrintStoredGraphic(*texts), output);
  });
}
