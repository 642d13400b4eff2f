/* convert: one logo conversion through the library's C interface.
 *
 *   convert SRC DST [WIDTH HEIGHT]
 *
 * SRC is a .bmp file, DST the 1-bit logo bitmap to write (black print colour, grey levels,
 * middle brightness). Without WIDTH and HEIGHT the source's own size is kept. The exit
 * status is 0, 2 for a usage error, or the library's status code.
 */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <logo_api.h>

/* The UTF-16 form of a UTF-8 string, or NULL when the bytes are not UTF-8. The caller frees
 * it. Never longer than the UTF-8 form: one unit per byte at most. */
static LogoImgPathChar *Utf16FromUtf8(const char *utf8) {
  const size_t length = strlen(utf8);
  LogoImgPathChar *out = malloc((length + 1) * sizeof *out);
  if (out == NULL) return NULL;
  size_t n = 0;
  for (size_t i = 0; i < length;) {
    const unsigned char lead = (unsigned char)utf8[i++];
    uint32_t code;
    int extra;
    uint32_t least;
    if (lead < 0x80) {
      code = lead, extra = 0, least = 0;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      code = lead & 0x1Fu, extra = 1, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      code = lead & 0x0Fu, extra = 2, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      code = lead & 0x07u, extra = 3, least = 0x10000;
    } else {
      free(out);
      return NULL;
    }
    for (; extra > 0; --extra, ++i) {
      const unsigned char next = (unsigned char)utf8[i]; /* the terminator stops here too */
      if ((next & 0xC0) != 0x80) {
        free(out);
        return NULL;
      }
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
      free(out);
      return NULL;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out[n++] = (LogoImgPathChar)(0xD800 + (code >> 10));
      out[n++] = (LogoImgPathChar)(0xDC00 + (code & 0x3FF));
    } else {
      out[n++] = (LogoImgPathChar)code;
    }
  }
  out[n] = 0;
  return out;
}

static const char *StatusText(int32_t status) {
  switch (status) {
    case LOGOIMG_SUCCESS: return "written";
    case LOGOIMG_ERR_SOURCE: return "the source is missing, not named *.bmp, or cannot be read";
    case LOGOIMG_ERR_PARAM: return "a parameter is out of range";
    case LOGOIMG_ERR_DEST: return "no destination given";
    case LOGOIMG_ERR_MEMORY: return "not enough memory (or the image exceeds 4 GiB)";
    case LOGOIMG_ERR_CREATE: return "the destination cannot be created or written";
    case LOGOIMG_ERR_FORMAT: return "the source is not a supported or intact bitmap";
    default: return "unknown status";
  }
}

/* A positive decimal number that fits the record's 32-bit fields, or 0. */
static int32_t ParseSize(const char *text) {
  char *end = NULL;
  errno = 0;
  const long value = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value <= 0 || value > INT32_MAX) return 0;
  return (int32_t)value;
}

/* Width and height from the bitmap header (bytes 18 and 22, little-endian), or 0 and 0. */
static void ReadSourceSize(const char *path, int32_t *width, int32_t *height) {
  unsigned char header[26];
  *width = *height = 0;
  FILE *file = fopen(path, "rb");
  if (file == NULL) return;
  if (fread(header, 1, sizeof header, file) == sizeof header) {
    const uint32_t w = header[18] | header[19] << 8 | header[20] << 16 | (uint32_t)header[21] << 24;
    const uint32_t h = header[22] | header[23] << 8 | header[24] << 16 | (uint32_t)header[25] << 24;
    /* A top-down bitmap stores its height negated. */
    const int64_t signedHeight = h >= 0x80000000u ? (int64_t)h - 0x100000000 : (int64_t)h;
    if (w > 0 && w <= INT32_MAX) *width = (int32_t)w;
    if (signedHeight != 0 && signedHeight != INT32_MIN) {
      *height = (int32_t)(signedHeight < 0 ? -signedHeight : signedHeight);
    }
  }
  fclose(file);
}

int main(int argc, char **argv) {
  if (argc != 3 && argc != 5) {
    fprintf(stderr, "usage: %s SRC DST [WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  int32_t width, height;
  if (argc == 5) {
    width = ParseSize(argv[3]);
    height = ParseSize(argv[4]);
    if (width == 0 || height == 0) {
      fprintf(stderr, "convert: WIDTH and HEIGHT must be whole numbers of 1 or more\n");
      return 2;
    }
  } else {
    ReadSourceSize(argv[1], &width, &height);
    if (width == 0 || height == 0) {
      fprintf(stderr, "convert: cannot read the size of '%s'; give WIDTH and HEIGHT\n", argv[1]);
      return 2;
    }
  }

  LogoImgPathChar *source = Utf16FromUtf8(argv[1]);
  LogoImgPathChar *destination = Utf16FromUtf8(argv[2]);
  if (source == NULL || destination == NULL) {
    fprintf(stderr, "convert: the paths must be UTF-8\n");
    free(source);
    free(destination);
    return 2;
  }

  static const uint32_t kBlack = 0x000000;
  LogoImgParam param;
  memset(&param, 0, sizeof param);
  param.width = width;
  param.height = height;
  param.colorCount = 1;
  param.colors = &kBlack;
  param.halftone = LOGOIMG_HALFTONE_GREY;
  param.brightness = 3;

  const int32_t status = QORLogoImgProc(source, &param, destination);
  free(source);
  free(destination);
  if (status != LOGOIMG_SUCCESS) {
    fprintf(stderr, "convert: %s (status %d)\n", StatusText(status), (int)status);
    return (int)status; /* the status is the exit code, as for logoimg */
  }
  printf("%s: %dx%d logo written to %s\n", argv[1], (int)width, (int)height, argv[2]);
  return 0;
}
