/*
 * Builds one JSON object from the inside out: the tables are turned into finished JSON texts, row
 * by row, and these are then joined under their member names. Strings go through JsonQuoted,
 * numbers through JsonNumber and booleans through JsonFlag, while lists and nested objects are
 * added as they are, being JSON already. Nothing is cached, so each call reads the tables anew.
 */
#include "host/description.h"

#include "host/json_text.h"
#include "host/paper_presets.h"
#include "host/printer_options.h"
#include "host/source_formats.h"
#include "host/status_words.h"
#include "host/tone_choice.h"
#include "host/vocabulary.h"

namespace dedovezir::host {

std::string DescribeVocabulary() {
  // The values handed to Add must be JSON already: a plain string passed without JsonQuoted would
  // make the whole text unreadable for a parser.
  const std::string statuses = JsonList(AllStatusWords(), [](const StatusWords& row) {
    return JsonObject()
        .Add("code", JsonNumber(row.code))
        .Add("name", JsonQuoted(row.name))
        .Add("words", JsonQuoted(row.words))
        .Close();
  });
  const std::string colors = JsonList(ColorNames(), [](const NamedColor& row) {
    return JsonObject()
        .Add("name", JsonQuoted(row.name))
        .Add("value", JsonNumber(row.value))
        .Add("printsAsItself", JsonFlag(PrintsAsItself(row.value)))
        .Close();
  });
  // Only kTone is told apart: a further pipeline would be reported as "export" until the test
  // below names it.
  const std::string halftones = JsonList(Halftones(), [](const HalftoneName& row) {
    return JsonObject()
        .Add("name", JsonQuoted(row.name))
        .Add("value", JsonNumber(row.value))
        .Add("summary", JsonQuoted(row.summary))
        .Add("pipeline", JsonQuoted(row.pipeline == HalftonePipeline::kTone ? "tone" : "export"))
        .Close();
  });
  // The tone settings that the tone-keeping methods read.
  const std::string gammaNames = JsonList(GammaNames(), [](const NamedGamma& row) {
    return JsonObject()
        .Add("name", JsonQuoted(row.name))
        .Add("value", JsonNumber(row.value))
        .Add("summary", JsonQuoted(row.summary))
        .Close();
  });
  // The default goes out as a JSON boolean but the choices as words, off before on, so a reader
  // has to map one to the other.
  const char* const stretchChoices[] = {kStretchOff, kStretchOn};
  // The members default and darkness share one constant, so changing kDefaultGamma moves both. By
  // the formula in the summary, grey 51 at gamma 100 gives a cover of 1 - 0.2 = 0.8, and at gamma
  // 200 it gives 1 - 0.04 = 0.96.
  const std::string tone =
      JsonObject()
          .Add("gamma", JsonObject()
                            .Add("default", JsonNumber(kDefaultGamma))
                            .Add("min", JsonNumber(kMinGamma))
                            .Add("max", JsonNumber(kMaxGamma))
                            .Add("darkness", JsonNumber(kDefaultGamma))
                            .Add("linearLight", JsonNumber(kLinearLightGamma))
                            .Add("names", gammaNames)
                            .Add("summary", JsonQuoted("ink cover 1 - (grey / 255)^(gamma / 100), "
                                                   "in hundredths"))
                            .Close())
          .Add("stretch", JsonObject()
                              .Add("default", JsonFlag(kDefaultStretch))
                              .Add("choices", JsonNames(stretchChoices))
                              .Add("summary", JsonQuoted("one levels stretch for all three channels"))
                              .Close())
          .Close();
  const std::string printers = JsonList(printer::Formats(), [](const printer::FormatRow& row) {
    return JsonObject()
        .Add("name", JsonQuoted(row.name))
        .Add("summary", JsonQuoted(row.summary))
        .Add("twoColors", JsonFlag(row.twoColors))
        .Add("takesKey", JsonFlag(row.takesKey))
        .Add("maxWidth", JsonNumber(row.limits.maxWidth))
        .Add("maxHeight", JsonNumber(row.limits.maxHeight))
        .Add("twoColorMaxWidth", JsonNumber(row.twoColorLimits.maxWidth))
        .Add("twoColorMaxHeight", JsonNumber(row.twoColorLimits.maxHeight))
        .Add("options", DescribeFormatOptions(&row))
        .Close();
  });
  const std::string sources = JsonList(SourceFormats(), [](const SourceFormat& row) {
    return JsonObject().Add("name", JsonQuoted(row.name)).Add("summary", JsonQuoted(row.summary)).Close();
  });
  // The key's length is passed along with its data, so no closing zero is needed. This local must
  // stay alive while the view made from it below is quoted.
  const printer::NvKey key = printer::kDefaultNvKey;
  const std::string defaults = JsonObject()
                                   .Add("halftone", JsonNumber(kDefaultHalftone))
                                   .Add("brightness", JsonNumber(kDefaultBrightness))
                                   .Add("color", JsonNumber(kDefaultColor))
                                   .Add("secondColor", JsonNumber(kDefaultSecondColor))
                                   .Add("gamma", JsonNumber(kDefaultGamma))
                                   .Add("stretch", JsonFlag(kDefaultStretch))
                                   .Add("maxPixels", JsonNumber(kDefaultMaxPixels))
                                   .Add("key", JsonQuoted(std::string_view(key.data(), key.size())))
                                   .Close();
  // Readers look these members up by name, so renaming or dropping one breaks them although this
  // code still compiles.
  return JsonObject()
      .Add("statuses", statuses)
      .Add("colors", colors)
      .Add("halftones", halftones)
      .Add("tone", tone)
      .Add("printers", printers)
      .Add("sources", sources)
      .Add("keyRule", JsonQuoted(printer::kNvKeyRule))
      .Add("printerOptions", DescribePrinterOptions())
      .Add("presets", DescribePresets())
      .Add("defaults", defaults)
      .Close();
}

}  // namespace dedovezir::host
