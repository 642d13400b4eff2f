/* DEDOVEZIR: logo pictures for one- and two-colour printing.
 *
 * Each export takes a zero-terminated UTF-16 source path naming a ".bmp" file, a parameter
 * record owned by the caller and only read, and a zero-terminated UTF-16 destination path.
 * The destination is created or replaced only when the command succeeds. Every call is
 * complete in itself: no file, handle or memory outlives it. The result is a status code.
 */
#ifndef DEDOVEZIR_LOGO_API_H
#define DEDOVEZIR_LOGO_API_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(__cplusplus) && defined(LOGOIMG_CHAR16_PATHS)
/* A C++ host (and the library's own build) may pass paths as char16_t: the same UTF-16
 * code units as wchar_t on Windows, under the type used on every other platform. */
typedef char16_t LogoImgPathChar;
#else
#include <wchar.h>
typedef wchar_t LogoImgPathChar;
#endif
#if defined(_M_IX86) || defined(__i386__)
#define LOGOIMG_CALL __stdcall
#else
#define LOGOIMG_CALL
#endif
#define LOGOIMG_EXPORT
#else
#if !defined(__cplusplus)
#include <uchar.h>
#endif
typedef char16_t LogoImgPathChar;
#define LOGOIMG_CALL
#if defined(__GNUC__)
#define LOGOIMG_EXPORT __attribute__((visibility("default")))
#else
#define LOGOIMG_EXPORT
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes: 0x1_ arguments, 0x2_ memory, 0x3_ files and file contents. */
#define LOGOIMG_SUCCESS 0      /* the destination file was created and written */
#define LOGOIMG_ERR_SOURCE 17  /* source path missing or empty, not ".bmp", or unreadable */
#define LOGOIMG_ERR_PARAM 18   /* record missing, or a field the export reads out of range */
#define LOGOIMG_ERR_DEST 19    /* destination path missing or empty */
#define LOGOIMG_ERR_MEMORY 32  /* a memory block cannot be allocated or locked */
#define LOGOIMG_ERR_CREATE 51  /* the destination file cannot be created or written */
#define LOGOIMG_ERR_FORMAT 52  /* unsupported or damaged source bitmap */

/* Halftone methods of QORLogoImgProc. */
#define LOGOIMG_HALFTONE_GREY 0
#define LOGOIMG_HALFTONE_ORDERED_DITHER 1
#define LOGOIMG_HALFTONE_ERROR_DIFFUSION 2

/* Output forms of QORLogoImgExtractPix. */
#define LOGOIMG_PIXEL_FORMAT_1BIT 2
#define LOGOIMG_PIXEL_FORMAT_8BIT 256

/* The parameter record. Seven 32-bit words on 32-bit Windows. Which export reads which
 * field: width, height (logo, resize, extract); colorCount, colors (logo, extract);
 * halftone (logo); brightness (logo, brightness); pixelFormat (extract). */
typedef struct LogoImgParam {
  int32_t width;          /* target width in pixels, above 0 */
  int32_t height;         /* target height in pixels, above 0 */
  int32_t colorCount;     /* number of print colours (logo) or the index of unmatched pixels
                             in the 8-bit extraction, above 0 */
  const uint32_t *colors; /* print or key colours, each 0x00BBGGRR (red in the low byte) */
  int32_t halftone;       /* 0 grey levels, 1 ordered dither, 2 error diffusion */
  int32_t brightness;     /* 1 to 5: 1 and 2 lighter, 3 unchanged, 4 and 5 darker */
  uint32_t pixelFormat;   /* extraction output: 2 (1-bit) or 256 (8-bit) */
} LogoImgParam;

/* Logo conversion: resize, brightness curve, auto-levels, halftone, block threshold, and a
 * 1-bit (colorCount 1) or 8-bit (colorCount 2 or more) logo bitmap. Ordinal 2. */
LOGOIMG_EXPORT int32_t LOGOIMG_CALL QORLogoImgProc(const LogoImgPathChar *source,
                                                   const LogoImgParam *param,
                                                   const LogoImgPathChar *destination);

/* Resize to width x height, written as a 24-bit bitmap. Ordinal 6. */
LOGOIMG_EXPORT int32_t LOGOIMG_CALL QORLogoImgReSize(const LogoImgPathChar *source,
                                                     const LogoImgParam *param,
                                                     const LogoImgPathChar *destination);

/* Brightness curve and per-channel auto-levels, written as a 24-bit bitmap of the source's
 * own size. Ordinal 7. */
LOGOIMG_EXPORT int32_t LOGOIMG_CALL QORLogoImgBrightness(const LogoImgPathChar *source,
                                                         const LogoImgParam *param,
                                                         const LogoImgPathChar *destination);

/* Resize, then keep the pixels equal to one (1-bit) or two (8-bit) key colours; every other
 * pixel becomes white (or, in the 8-bit form, palette index colorCount & 0xFF). Ordinal 8. */
LOGOIMG_EXPORT int32_t LOGOIMG_CALL QORLogoImgExtractPix(const LogoImgPathChar *source,
                                                         const LogoImgParam *param,
                                                         const LogoImgPathChar *destination);

#ifdef __cplusplus
}
#endif

#endif /* DEDOVEZIR_LOGO_API_H */
