// Every printer format, one row each. A new format is a writer in a file of its own
// (declared in stream_writers.h) and a row here; everything else reads this table.
#include "printer/printer_encoder.h"
#include "printer/stream_writers.h"

namespace dedovezir::printer {
namespace {

// The receipt formats that print take the framing options; escpos-nv stores its logo and
// prints nothing. The label formats place the logo on the label with align.
constexpr OptionSet kFraming = OptionBit(Option::kAlign) | OptionBit(Option::kInit) |
                               OptionBit(Option::kFeed) | OptionBit(Option::kCut);
constexpr OptionSet kLabelOptions = OptionBit(Option::kFragment) | OptionBit(Option::kAlign);
constexpr OptionSet kZplOptions = kLabelOptions | OptionBit(Option::kCompression) |
                                  OptionBit(Option::kGraphicName) | OptionBit(Option::kLabelSize);

// Widths are what each command's size field holds, except where the printers' own
// limits are smaller: 2047 dots for the graphics functions, 1662 rows for one NV
// definition, 32000 dots (ZPL's coordinate range) for a label, which the other label
// languages keep too (their sizes are decimal numbers without a limit of their own).
constexpr FormatRow kFormats[] = {
    {"escpos-raster", "ESC/POS GS v 0, bands of 255 rows (most receipt printers)", false, false,
     {65535u * 8, 0}, {}, OptionBit(Option::kBandRows) | kFraming, &kEscPosFraming,
     {RasterStreamSize}, WriteRaster},
    {"escpos-column", "ESC/POS ESC *, 24-dot strips (old printers)", false, false,
     {65535, 0}, {}, kFraming, &kEscPosFraming, {EscPosColumnStreamSize}, WriteEscPosColumns},
    {"escpos-graphics", "ESC/POS GS ( L, one or two colours", true, false, {2047, 0},
     {2047, 0}, kFraming, &kEscPosFraming, {GraphicsStreamSize}, WriteGraphics},
    {"escpos-nv",
     "ESC/POS GS ( L function 67: stores the logo in the printer's non-volatile memory under "
     "a key; print it with nv-print",
     true, true, {2047, 1662}, {2047, 1662}, 0, &kEscPosFraming, {NvStreamSize}, WriteNvDefinition},
    {"star-line", "Star line mode, 24-dot strips", false, false, {65535, 0}, {}, kFraming,
     &kStarLineFraming, {StarLineStreamSize}, WriteStarLine},
    {"star-raster", "Star raster mode, one command per dot row (ESC * r A ... ESC * r B)", false,
     false, {65535u * 8, 0}, {}, OptionBit(Option::kAlign), &kStarRasterFraming,
     {StarRasterStreamSize}, WriteStarRaster},
    {"zpl", "one ZPL label with a ^GF graphic field (hexadecimal, ACS or Z64), or ~DG", false,
     false, {32000, 32000}, {}, kZplOptions, nullptr, {ZplStreamSize}, WriteZpl},
    {"tspl", "one TSPL label (SIZE, GAP, CLS, BITMAP, PRINT)", false, false, {32000, 32000}, {},
     kLabelOptions | OptionBit(Option::kDpi), nullptr, {TsplStreamSize}, WriteTspl},
    {"epl2", "one EPL2 label (N, q, GW, P1)", false, false, {32000, 32000}, {}, kLabelOptions,
     nullptr, {Epl2StreamSize}, WriteEpl2},
    {"cpcl", "one CPCL label with an EG (hexadecimal) or CG (binary) graphic", false, false,
     {32000, 32000}, {},
     kLabelOptions | OptionBit(Option::kDpi) | OptionBit(Option::kCpclForm), nullptr,
     {CpclStreamSize}, WriteCpcl},
};

}  // namespace

std::span<const FormatRow> Formats() { return kFormats; }

}  // namespace dedovezir::printer
