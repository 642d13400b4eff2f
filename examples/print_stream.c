/* Reads a picture (BMP or PNG) into memory, makes its logo as an ESC/POS raster stream
 * 384 dots wide (a 58 mm receipt printer) and writes the stream to a file.
 *
 *   print_stream SOURCE DESTINATION [FORMAT [HALFTONE]]
 *
 * FORMAT is a printer format such as escpos-raster (the default), zpl or tspl; HALFTONE a
 * method number (default 19, Atkinson). */
#include <dedovezir/print.h>

#include <stdio.h>
#include <stdlib.h>

/* The whole file in a block of malloc's; NULL when it cannot be read. */
static uint8_t *read_file(const char *path, size_t *size) {
  FILE *file = fopen(path, "rb");
  uint8_t *bytes = NULL;
  long length;
  if (file == NULL) return NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) >= 0 &&
      fseek(file, 0, SEEK_SET) == 0) {
    bytes = malloc(length > 0 ? (size_t)length : 1);
    if (bytes != NULL && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
      free(bytes);
      bytes = NULL;
    }
    *size = (size_t)length;
  }
  fclose(file);
  return bytes;
}

int main(int argc, char **argv) {
  DedovezirLogoOptions logo;
  DedovezirPrinterOptions printer;
  DedovezirOutput stream = {NULL, 0, NULL};
  uint8_t *source;
  size_t size = 0;
  int32_t status;
  FILE *out;

  if (argc < 3 || argc > 5) {
    fprintf(stderr, "usage: print_stream SOURCE DESTINATION [FORMAT [HALFTONE]]\n");
    return 2;
  }
  source = read_file(argv[1], &size);
  if (source == NULL) {
    fprintf(stderr, "print_stream: cannot read %s\n", argv[1]);
    return 1;
  }

  /* Every field at its default, then what this program wants. */
  dedovezir_init_logo_options(&logo, sizeof logo);
  logo.width = 384; /* the height follows the picture's proportions */
  logo.halftone = argc > 4 ? atoi(argv[4]) : DEDOVEZIR_HALFTONE_ATKINSON;
  dedovezir_init_printer_options(&printer, sizeof printer);
  printer.format = argc > 3 ? argv[3] : "escpos-raster";

  status = dedovezir_logo_stream(source, size, &logo, &printer, &stream);
  free(source);
  if (status != DEDOVEZIR_OK) {
    /* One line that says what went wrong, such as
     * "width 5000 is wider than escpos-raster prints ... (LOGOIMG_ERR_PARAM, 18)". */
    fprintf(stderr, "print_stream: %s\n",
            stream.message != NULL ? stream.message : dedovezir_status_words(status));
    dedovezir_release(&stream);
    return 1;
  }

  out = fopen(argv[2], "wb");
  if (out == NULL || fwrite(stream.data, 1, stream.size, out) != stream.size) {
    fprintf(stderr, "print_stream: cannot write %s\n", argv[2]);
    if (out != NULL) fclose(out);
    dedovezir_release(&stream);
    return 1;
  }
  fclose(out);
  printf("%s: %lu bytes of %s (library %s)\n", argv[2], (unsigned long)stream.size,
         printer.format, dedovezir_version());
  dedovezir_release(&stream);
  return 0;
}
