// The jobs every front end runs, in memory: the four commands on a source, and printer
// command streams from a logo bitmap, from any picture, or for a stored logo. Nothing here
// throws; a failure says why in words (host/failure.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "api/logo_api.h"
#include "api/validation.h"
#include "host/failure.h"
#include "host/output.h"
#include "host/source_formats.h"
#include "host/vocabulary.h"
#include "printer/printer_encoder.h"

namespace dedovezir::host {

using dedovezir::Command;

// One of the four commands on an opened source, checked as the export checks its record, with
// the same stages, status and bytes as the export; the output file stays in memory. The
// source is consumed. A logo whose halftone is a tone-keeping method (IsToneHalftone, values
// the exports refuse) takes the tone-keeping pipeline instead (host/tone_logo.h), with the
// default tone settings.
Result<Output> RunJob(Command command, Source source, const LogoImgParam& param);

// The same with tone settings of the caller's, which only a tone-keeping method reads (they
// are checked for it: ParamError, by option, with words).
Result<Output> RunJob(Command command, Source source, const LogoImgParam& param,
                      const ToneOptions& tone);

// One export exactly, on a source file's bytes (no `file`: a missing source; no `param`: a
// missing record), with the export's checks, statuses and bytes; the output file stays in
// memory. For hosts that offer the four exports themselves.
Result<Output> RunExport(Command command, std::optional<std::span<const uint8_t>> file,
                         const LogoImgParam* param);

// Pixels of a host's own picture (rows top first, `rowBytes` apart, 3 bytes red, green,
// blue or 4 with alpha, laid over white) as the classic 24-bit bitmap file the commands read.
// ParamError when the size is empty, too large for a bitmap, or the rows are too short.
Result<Output> BitmapFromPixels(uint32_t width, uint32_t height,
                                std::span<const uint8_t> pixels, size_t rowBytes, int channels);

// Whether a picture of this size and colours fits the format, and the paper or label of the
// options, before anything is made.
std::optional<Failure> CheckPrinterFits(const printer::EncodeOptions& options,
                                        uint32_t width, uint32_t height, bool twoColor);

// The printer stream of a logo bitmap file as the logo conversion writes it (1-bit: the
// print colour's dots; 8-bit: index 0 in the first plane, index 1 in the second).
Result<Output> PrintLogo(std::span<const uint8_t> logoBitmap,
                         const printer::EncodeOptions& options);

// The printer stream of any picture: white prints nothing, every other pixel prints. With a
// `secondColor`, the picture is two-colour when its pixels, or a bitmap's colour table, hold
// that colour and another one that prints; its pixels then print in the second plane. The
// source is read once and consumed.
Result<Output> PrintBitmap(Source source, const printer::EncodeOptions& options,
                           std::optional<uint32_t> secondColor);

// The command that prints the logo stored in the printer under `key`.
Result<Output> PrintStoredLogo(printer::NvKey key);

// The command that deletes the logo stored under `key`, or every stored logo without one.
Result<Output> DeleteStoredLogos(std::optional<printer::NvKey> key);

}  // namespace dedovezir::host
