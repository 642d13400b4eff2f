/* The records of <dedovezir/print.h> as this platform's C compiler lays them out: one line
 * per record (its size) and per field (its offset), which the .NET binding's declarations
 * must give alike (BindingTest.cs layout). */
#include <dedovezir/print.h>

#include <stddef.h>
#include <stdio.h>

/* The cast matches %u, which takes an unsigned int, while sizeof yields a size_t that is wider on
   64-bit platforms. */
#define RECORD(type) printf("%s %u\n", #type, (unsigned)sizeof(type))
/* offsetof includes any padding the compiler puts before the field, so a field that moves through
   alignment alone still changes its line. */
#define FIELD(type, field) printf("%s.%s %u\n", #type, #field, (unsigned)offsetof(type, field))

/* Nothing here finds fields by itself: a field added to a record needs a FIELD line of its own.
   Until it has one, only the record's size can reveal it, and not even that if the field fits into
   existing padding. */
int main(void) {
  RECORD(DedovezirOutput);
  FIELD(DedovezirOutput, data);
  FIELD(DedovezirOutput, size);
  FIELD(DedovezirOutput, message);
  RECORD(DedovezirLogoOptions);
  /* The offset of the member called size, printed with a dot as DedovezirLogoOptions.size. The
     line without a dot, printed just before it, is the size of the whole record. */
  FIELD(DedovezirLogoOptions, size);
  FIELD(DedovezirLogoOptions, width);
  FIELD(DedovezirLogoOptions, height);
  FIELD(DedovezirLogoOptions, colorCount);
  FIELD(DedovezirLogoOptions, colors);
  FIELD(DedovezirLogoOptions, halftone);
  FIELD(DedovezirLogoOptions, brightness);
  FIELD(DedovezirLogoOptions, gamma);
  FIELD(DedovezirLogoOptions, stretch);
  FIELD(DedovezirLogoOptions, maxPixels);
  RECORD(DedovezirResizeOptions);
  FIELD(DedovezirResizeOptions, size);
  FIELD(DedovezirResizeOptions, width);
  FIELD(DedovezirResizeOptions, height);
  FIELD(DedovezirResizeOptions, maxPixels);
  RECORD(DedovezirBrightnessOptions);
  FIELD(DedovezirBrightnessOptions, size);
  FIELD(DedovezirBrightnessOptions, brightness);
  FIELD(DedovezirBrightnessOptions, maxPixels);
  RECORD(DedovezirExtractOptions);
  FIELD(DedovezirExtractOptions, size);
  FIELD(DedovezirExtractOptions, width);
  FIELD(DedovezirExtractOptions, height);
  FIELD(DedovezirExtractOptions, colorCount);
  FIELD(DedovezirExtractOptions, keys);
  FIELD(DedovezirExtractOptions, pixelFormat);
  FIELD(DedovezirExtractOptions, maxPixels);
  RECORD(DedovezirPrinterOptions);
  FIELD(DedovezirPrinterOptions, size);
  FIELD(DedovezirPrinterOptions, maxPixels);
  FIELD(DedovezirPrinterOptions, secondColor);
  FIELD(DedovezirPrinterOptions, twoColor);
  FIELD(DedovezirPrinterOptions, optionCount);
  FIELD(DedovezirPrinterOptions, format);
  FIELD(DedovezirPrinterOptions, key);
  FIELD(DedovezirPrinterOptions, optionNames);
  FIELD(DedovezirPrinterOptions, optionValues);
  RECORD(DedovezirLinkOptions);
  FIELD(DedovezirLinkOptions, size);
  FIELD(DedovezirLinkOptions, timeoutMs);
  FIELD(DedovezirLinkOptions, baud);
  FIELD(DedovezirLinkOptions, checkStatus);
  FIELD(DedovezirLinkOptions, flow);
  return 0;
}
