// Every printer format, one row each. A new format is a writer in a file of its own
// (declared in stream_writers.h) and a row here; everything else reads this table.
#include "printer/printer_encoder.h"
#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

constexpr OptionSet kLabelOptions = OptionBit(Option::kFragment);
constexpr OptionSet kZplOptions = kLabelOptions | OptionBit(Option::kCompression) |
                                  OptionBit(Option::kGraphicName) | OptionBit(Option::kLabelSize);

// Widths are what each command's size field holds, except where the printers' own
// limits are smaller: 2047 dots for the graphics functions, 1662 rows for one NV
// definition, 32000 dots (ZPL's coordinate range) for a label, which the other label
// languages keep too (their sizes are decimal numbers without a limit of their own).
constexpr FormatRow kFormats[] = {
    {"escpos-raster", "ESC/POS GS v 0, bands of 255 rows (most receipt printers)", false, false,
     {65535u * 8, 0}, {}, OptionBit(Option::kBandRows), {RasterStreamSize}, WriteRaster},
    {"escpos-column", "ESC/POS ESC *, 24-dot strips (old printers)", false, false,
     {65535, 0}, {}, 0, {EscPosColumnStreamSize}, WriteEscPosColumns},
    {"escpos-graphics", "ESC/POS GS ( L, one or two colours", true, false, {2047, 0},
     {2047, 0}, 0, {GraphicsStreamSize}, WriteGraphics},
    {"escpos-nv",
     "ESC/POS GS ( L function 67: stores the logo in the printer's non-volatile memory under "
     "a key; print it with nv-print",
     true, true, {2047, 1662}, {2047, 1662}, 0, {NvStreamSize}, WriteNvDefinition},
    {"star-line", "Star line mode, 24-dot strips", false, false, {65535, 0}, {}, 0,
     {StarLineStreamSize}, WriteStarLine},
    {"star-raster", "Star raster mode, one command per dot row (ESC * r A ... ESC * r B)", false,
     false, {65535u * 8, 0}, {}, 0, {StarRasterStreamSize}, WriteStarRaster},
    {"zpl", "one ZPL label with a ^GF graphic field (hexadecimal, ACS or Z64), or ~DG", false,
     false, {32000, 32000}, {}, kZplOptions, {ZplStreamSize}, WriteZpl},
    {"tspl", "one TSPL label (SIZE, GAP, CLS, BITMAP, PRINT)", false, false, {32000, 32000}, {},
     kLabelOptions | OptionBit(Option::kDpi), {TsplStreamSize}, WriteTspl},
    {"epl2", "one EPL2 label (N, q, GW, P1)", false, false, {32000, 32000}, {}, kLabelOptions,
     {Epl2StreamSize}, WriteEpl2},
    {"cpcl", "one CPCL label with an EG (hexadecimal) or CG (binary) graphic", false, false,
     {32000, 32000}, {},
     kLabelOptions | OptionBit(Option::kDpi) | OptionBit(Option::kCpclForm), {CpclStreamSize},
     WriteCpcl},
};

}  // namespace

std::span<const FormatRow> Formats() { return kFormats; }

}  // namespace dedovezir::printer
