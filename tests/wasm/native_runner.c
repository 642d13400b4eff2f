/* The native side of the WebAssembly module's comparison (scripts/wasm-test): runs the
 * shared library's exports on a list of cases and prints each status.
 *
 * One case per input line, fields separated by spaces:
 *   EXPORT SOURCE DESTINATION width height colorCount colorEntries [colour...] halftone
 *   brightness pixelFormat
 * EXPORT is logo, resize, brightness or extract; colorEntries -1 passes a null colour array.
 * Paths are plain ASCII without spaces. One status per line comes out, in input order.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "logo_api.h"

typedef int32_t (*ExportFn)(const LogoImgPathChar *, const LogoImgParam *,
                            const LogoImgPathChar *);

enum { kMaxPath = 4096, kMaxColors = 8 };

static ExportFn FindExport(const char *name) {
  if (strcmp(name, "logo") == 0) return QORLogoImgProc;
  if (strcmp(name, "resize") == 0) return QORLogoImgReSize;
  if (strcmp(name, "brightness") == 0) return QORLogoImgBrightness;
  if (strcmp(name, "extract") == 0) return QORLogoImgExtractPix;
  return NULL;
}

static int ToUtf16(const char *text, LogoImgPathChar *out) {
  size_t n = strlen(text);
  if (n >= kMaxPath) return 0;
  for (size_t i = 0; i <= n; ++i) out[i] = (LogoImgPathChar)(unsigned char)text[i];
  return 1;
}

int main(void) {
  static char line[2 * kMaxPath + 512];
  static LogoImgPathChar source[kMaxPath], destination[kMaxPath];
  static char name[32], sourceText[kMaxPath], destinationText[kMaxPath];
  unsigned long lineNumber = 0;
  while (fgets(line, sizeof line, stdin) != NULL) {
    ++lineNumber;
    LogoImgParam param;
    uint32_t colors[kMaxColors] = {0};
    int entries = 0, used = 0;
    long long fields[3];
    memset(&param, 0, sizeof param);
    if (sscanf(line, "%31s %4095s %4095s %lld %lld %lld %d%n", name, sourceText,
               destinationText, &fields[0], &fields[1], &fields[2], &entries, &used) != 7 ||
        entries > kMaxColors) {
      fprintf(stderr, "native_runner: line %lu: malformed case\n", lineNumber);
      return 2;
    }
    const char *rest = line + used;
    for (int i = 0; i < entries; ++i) {
      char *end = NULL;
      colors[i] = (uint32_t)strtoul(rest, &end, 10);
      rest = end;
    }
    long long tail[3];
    const ExportFn fn = FindExport(name);
    if (fn == NULL || sscanf(rest, "%lld %lld %lld", &tail[0], &tail[1], &tail[2]) != 3 ||
        !ToUtf16(sourceText, source) || !ToUtf16(destinationText, destination)) {
      fprintf(stderr, "native_runner: line %lu: malformed case\n", lineNumber);
      return 2;
    }
    param.width = (int32_t)fields[0];
    param.height = (int32_t)fields[1];
    param.colorCount = (int32_t)fields[2];
    param.colors = entries < 0 ? NULL : colors;
    param.halftone = (int32_t)tail[0];
    param.brightness = (int32_t)tail[1];
    param.pixelFormat = (uint32_t)tail[2];
    printf("%d\n", (int)fn(source, &param, destination));
  }
  return 0;
}
