/* DEDOVEZIR print: logo pictures and printer command streams, on bytes in memory.
 *
 * libdedovezir-print.so.1 (Linux) and DEDOVEZIR_PRINT.dll (Windows). Every call takes the
 * source picture's bytes (BMP or PNG, recognised by content) and its options, and hands back
 * what it made in a DedovezirOutput: the bytes on success, one line of words on failure.
 * Free it with dedovezir_release and nothing else. No call keeps any state, so any call may
 * run on any thread at any time; the caller's bytes and records are only read.
 *
 * Options records start with their own size: fill one with its dedovezir_init_* function
 * (which sets the size and every default), then change the fields you need. A later version
 * adds fields at the end only; a library refuses a record larger than it knows
 * (DEDOVEZIR_ERR_PARAM, with words), so a program built against a newer header learns so.
 */
#ifndef DEDOVEZIR_PRINT_H
#define DEDOVEZIR_PRINT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(_M_IX86) || defined(__i386__)
/* The calling convention of DEDOVEZIR.dll's four exports. */
#define DEDOVEZIR_CALL __stdcall
#else
#define DEDOVEZIR_CALL
#endif
#define DEDOVEZIR_PRINT_API
#else
#define DEDOVEZIR_CALL
#if defined(__GNUC__)
#define DEDOVEZIR_PRINT_API __attribute__((visibility("default")))
#else
#define DEDOVEZIR_PRINT_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes, the same values as the four exports' LOGOIMG_* codes; a failure's line names
 * the code as "(LOGOIMG_ERR_PARAM, 18)". */
#define DEDOVEZIR_OK 0
#define DEDOVEZIR_ERR_SOURCE 17  /* no source bytes (a null pointer) */
#define DEDOVEZIR_ERR_PARAM 18   /* an options record or a value in it refused */
#define DEDOVEZIR_ERR_OUTPUT 19  /* no DedovezirOutput to write to, or no destination (a null
                                    pointer) */
#define DEDOVEZIR_ERR_MEMORY 32  /* not enough memory (or a result beyond 4 GiB) */
#define DEDOVEZIR_ERR_CREATE 51  /* dedovezir_send: the file cannot be written */
#define DEDOVEZIR_ERR_FORMAT 52  /* the source is not a supported or intact picture */
/* dedovezir_send: the link to the printer. */
#define DEDOVEZIR_ERR_LINK_NO_HOST 60      /* the host name does not resolve */
#define DEDOVEZIR_ERR_LINK_REFUSED 61      /* nothing listens at the port */
#define DEDOVEZIR_ERR_LINK_UNREACHABLE 62  /* the network or host cannot be reached */
#define DEDOVEZIR_ERR_LINK_TIMED_OUT 63    /* no connection, or no progress, within the time */
#define DEDOVEZIR_ERR_LINK_CLOSED 64       /* closed before the whole stream was taken */
#define DEDOVEZIR_ERR_LINK_NO_LINE 65      /* the serial line, device or queue cannot be opened */
#define DEDOVEZIR_ERR_LINK_SETTING 66      /* the line does not take its speed or flow control */
#define DEDOVEZIR_ERR_LINK_FAILED 67       /* any other failure of the link */
#define DEDOVEZIR_ERR_PRINTER_NOT_READY 68 /* checkStatus: the printer cannot print now */
#define DEDOVEZIR_ERR_PRINTER_BAD_ANSWER 69 /* checkStatus: the answer is no status */

/* Halftone methods. 0 to 2 are those of the four exports; 16 and above keep the picture's
 * tones and read gamma and stretch, which the others refuse away from their defaults. */
#define DEDOVEZIR_HALFTONE_GREY 0
#define DEDOVEZIR_HALFTONE_DITHER 1
#define DEDOVEZIR_HALFTONE_DIFFUSION 2
#define DEDOVEZIR_HALFTONE_THRESHOLD 16
#define DEDOVEZIR_HALFTONE_BAYER 17
#define DEDOVEZIR_HALFTONE_FLOYD_STEINBERG 18
#define DEDOVEZIR_HALFTONE_ATKINSON 19
#define DEDOVEZIR_HALFTONE_JARVIS 20
#define DEDOVEZIR_HALFTONE_DBS 21

/* Output forms of the extraction. */
#define DEDOVEZIR_PIXEL_FORMAT_1BIT 2
#define DEDOVEZIR_PIXEL_FORMAT_8BIT 256

/* What a call made. On success `data` holds `size` bytes (a bitmap file or a printer
 * stream) and `message` is null; on failure `data` is null and `message` is one line in
 * UTF-8 that says what went wrong and what to change. Both belong to the library:
 * dedovezir_release frees them. A call overwrites the whole record, so release it before
 * passing it again. This record keeps its three fields in every version. */
typedef struct DedovezirOutput {
  uint8_t *data;
  size_t size;
  char *message;
} DedovezirOutput;

/* The logo conversion: the picture sized, its tones brought to one or two print colours,
 * and written as a 1-bit (one colour) or 8-bit (two colours) logo bitmap. */
typedef struct DedovezirLogoOptions {
  uint32_t size;        /* sizeof(DedovezirLogoOptions) */
  int32_t width;        /* pixels; 0: in the picture's proportions to height, or its own */
  int32_t height;       /* pixels; 0: in proportion to width, or the picture's own */
  int32_t colorCount;   /* print colours, 1 or 2 (default 1) */
  uint32_t colors[2];   /* 0x00BBGGRR, red in the low byte (default black) */
  int32_t halftone;     /* DEDOVEZIR_HALFTONE_* (default DBS) */
  int32_t brightness;   /* 1 to 5: 1, 2 lighter, 3 unchanged (default), 4, 5 darker */
  int32_t gamma;        /* tone-keeping methods: ink cover curve in hundredths, 25 to 400
                           (default 100; 220 is linear light) */
  int32_t stretch;      /* tone-keeping methods: 1 stretches the levels, 0 not (default) */
  uint32_t maxPixels;   /* sources with more pixels are refused; 0: 100 000 000 */
} DedovezirLogoOptions;

/* Resize to width x height, written as a 24-bit bitmap. */
typedef struct DedovezirResizeOptions {
  uint32_t size;       /* sizeof(DedovezirResizeOptions) */
  int32_t width;       /* pixels, 1 or more (no default) */
  int32_t height;      /* pixels, 1 or more (no default) */
  uint32_t maxPixels;  /* 0: 100 000 000 */
} DedovezirResizeOptions;

/* The brightness curve and per-channel auto-levels, written as a 24-bit bitmap. */
typedef struct DedovezirBrightnessOptions {
  uint32_t size;        /* sizeof(DedovezirBrightnessOptions) */
  int32_t brightness;   /* 1 to 5 (default 3) */
  uint32_t maxPixels;   /* 0: 100 000 000 */
} DedovezirBrightnessOptions;

/* Resize, then keep the pixels equal to a key colour, as QORLogoImgExtractPix does. */
typedef struct DedovezirExtractOptions {
  uint32_t size;         /* sizeof(DedovezirExtractOptions) */
  int32_t width;         /* pixels, 1 or more (no default) */
  int32_t height;        /* pixels, 1 or more (no default) */
  int32_t colorCount;    /* keys read (1 or 2), and in the 8-bit form the palette index of
                            every other pixel (modulo 256) as well (default 1) */
  uint32_t keys[2];      /* key colours 0x00BBGGRR (default black, white) */
  uint32_t pixelFormat;  /* DEDOVEZIR_PIXEL_FORMAT_1BIT (default) or _8BIT */
  uint32_t maxPixels;    /* 0: 100 000 000 */
} DedovezirExtractOptions;

/* A printer format and its options, by the names of the command line's --printer, --key and
 * --OPTION VALUE (dedovezir_describe lists them, with their values). */
typedef struct DedovezirPrinterOptions {
  uint32_t size;          /* sizeof(DedovezirPrinterOptions) */
  uint32_t maxPixels;     /* 0: 100 000 000 */
  uint32_t secondColor;   /* dedovezir_encode: pixels of this colour print in the second
                             colour (default red, 0x0000FF) */
  int32_t twoColor;       /* dedovezir_encode: 1 (default) as above; 0 prints every pixel
                             in the first colour */
  uint32_t optionCount;   /* entries of optionNames and optionValues */
  const char *format;     /* "escpos-raster", "zpl", ... (required) */
  const char *key;        /* formats that store the picture: two characters; null: "L1" */
  const char *const *optionNames;   /* "band-rows", "compression", "dpi", ... */
  const char *const *optionValues;  /* "128", "z64", "300", ... */
} DedovezirPrinterOptions;

/* Where dedovezir_send sends, and how long it waits. */
typedef struct DedovezirLinkOptions {
  uint32_t size;         /* sizeof(DedovezirLinkOptions) */
  uint32_t timeoutMs;    /* the longest wait to connect, to send or for an answer; 0: 10000 */
  uint32_t baud;         /* a serial line's speed (a speed makes any path a serial line); 0:
                            the line's own */
  int32_t checkStatus;   /* 1: ask an ESC/POS printer for its state first and send only when
                            it can print; 0 (default): send at once */
  const char *flow;      /* a serial line's flow control: "none", "rtscts" or "xonxoff"; null:
                            the line's own */
} DedovezirLinkOptions;

/* Fill a record with its size and defaults. `size` is sizeof the record as the caller knows
 * it; DEDOVEZIR_ERR_PARAM for a null record or a size this library does not take. */
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_init_logo_options(
    DedovezirLogoOptions *options, uint32_t size);
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_init_resize_options(
    DedovezirResizeOptions *options, uint32_t size);
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_init_brightness_options(
    DedovezirBrightnessOptions *options, uint32_t size);
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_init_extract_options(
    DedovezirExtractOptions *options, uint32_t size);
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_init_printer_options(
    DedovezirPrinterOptions *options, uint32_t size);
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_init_link_options(
    DedovezirLinkOptions *options, uint32_t size);

/* The logo bitmap of a picture. */
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_logo(
    const uint8_t *source, size_t sourceSize, const DedovezirLogoOptions *options,
    DedovezirOutput *output);

/* The logo of a picture as a printer stream, as dedovezir_logo and then dedovezir_encode of
 * its logo bitmap would make it. */
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_logo_stream(
    const uint8_t *source, size_t sourceSize, const DedovezirLogoOptions *options,
    const DedovezirPrinterOptions *printer, DedovezirOutput *output);

/* The printer stream of a picture: white prints nothing, every other pixel prints. */
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_encode(
    const uint8_t *source, size_t sourceSize, const DedovezirPrinterOptions *printer,
    DedovezirOutput *output);

/* The ESC/POS command that prints the logo stored under `key` (null: "L1"). */
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_stored_logo(const char *key,
                                                                  DedovezirOutput *output);

/* The ZPL label that prints the graphic stored under the option graphic-name (format "zpl";
 * the option fragment gives the ^XG field alone). */
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_stored_graphic(
    const DedovezirPrinterOptions *printer, DedovezirOutput *output);

DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_resize(
    const uint8_t *source, size_t sourceSize, const DedovezirResizeOptions *options,
    DedovezirOutput *output);

DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_brightness(
    const uint8_t *source, size_t sourceSize, const DedovezirBrightnessOptions *options,
    DedovezirOutput *output);

DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_extract(
    const uint8_t *source, size_t sourceSize, const DedovezirExtractOptions *options,
    DedovezirOutput *output);

/* A host's own pixels (rows top first, `rowBytes` apart; 3 bytes red, green, blue, or 4 with
 * alpha laid over white) as the 24-bit bitmap file that every call above takes. */
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_bitmap_from_pixels(
    uint32_t width, uint32_t height, const uint8_t *pixels, size_t pixelsSize,
    size_t rowBytes, int32_t channels, DedovezirOutput *output);

/* Sends `bytes` (a printer stream made above) to `destination`: "tcp://HOST[:PORT]" (a
 * printer on the network, port 9100 unless given), a serial line or device ("/dev/ttyUSB0",
 * "COM3"), "printer:NAME" (a Windows print queue, the bytes as they are), or any other path,
 * a file written whole (replaced only when it is written). `link` may be null for the
 * defaults. On success `data` holds no bytes (`size` 0). */
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_send(const char *destination,
                                                           const DedovezirLinkOptions *link,
                                                           const uint8_t *bytes, size_t size,
                                                           DedovezirOutput *output);

/* The vocabulary as one JSON text (in `data`): statuses, colours, halftone methods, printer
 * formats and their options, source formats, defaults. */
DEDOVEZIR_PRINT_API int32_t DEDOVEZIR_CALL dedovezir_describe(DedovezirOutput *output);

/* Frees what a call put in `output` and clears it; a cleared or null record is left as it
 * is. */
DEDOVEZIR_PRINT_API void DEDOVEZIR_CALL dedovezir_release(DedovezirOutput *output);

/* "LOGOIMG_ERR_PARAM" and what a status means in words; both static, never null. */
DEDOVEZIR_PRINT_API const char *DEDOVEZIR_CALL dedovezir_status_name(int32_t status);
DEDOVEZIR_PRINT_API const char *DEDOVEZIR_CALL dedovezir_status_words(int32_t status);

/* The library's version, such as "1.1.0"; static. */
DEDOVEZIR_PRINT_API const char *DEDOVEZIR_CALL dedovezir_version(void);

#ifdef __cplusplus
}
#endif

#endif /* DEDOVEZIR_PRINT_H */
