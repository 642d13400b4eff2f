/* The public header is C: this file is compiled as C11 with every warning an error, and
 * checks from C what a C caller relies on (record sizes set by the init calls, a refusal's
 * line, a stream made and released). */
#include <dedovezir/print.h>

#include <stddef.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "header_test: %s\n", what);
    ++failures;
  }
}

int main(void) {
  DedovezirLogoOptions logo;
  DedovezirPrinterOptions printer;
  DedovezirOutput output = {NULL, 0, NULL};
  /* A 1 x 1 24-bit bitmap file: one black pixel. */
  static const uint8_t bitmap[58] = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
      1,   0,   24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0,   0,   0,  0, 0, 0};
  int32_t status;

  check(dedovezir_init_logo_options(&logo, (uint32_t)sizeof logo) == DEDOVEZIR_OK, "init logo");
  check(logo.size == sizeof logo, "logo record size");
  check(dedovezir_init_printer_options(&printer, (uint32_t)sizeof printer) == DEDOVEZIR_OK,
        "init printer");
  check(printer.size == sizeof printer, "printer record size");
  printer.format = "escpos-raster";

  status = dedovezir_logo_stream(bitmap, sizeof bitmap, &logo, &printer, &output);
  check(status == DEDOVEZIR_OK, "a stream of a black pixel");
  check(output.data != NULL && output.size > 8 && output.message == NULL, "the stream's bytes");
  dedovezir_release(&output);
  check(output.data == NULL && output.size == 0, "release clears the record");

  logo.halftone = 99;
  status = dedovezir_logo(bitmap, sizeof bitmap, &logo, &output);
  check(status == DEDOVEZIR_ERR_PARAM, "an unknown halftone");
  check(output.data == NULL && output.message != NULL &&
            strstr(output.message, "(LOGOIMG_ERR_PARAM, 18)") != NULL,
        "a refusal's line");
  dedovezir_release(&output);

  check(strcmp(dedovezir_status_name(DEDOVEZIR_ERR_MEMORY), "LOGOIMG_ERR_MEMORY") == 0,
        "status name");
  check(dedovezir_version()[0] != '\0', "version");
  return failures == 0 ? 0 : 1;
}
