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
#include "printer/printer_encoder.h"

namespace dedovezir::host {

using dedovezir::Command;

// One of the four commands on an opened source, checked as the export checks its record, with
// the same stages, status and bytes as the export; the output file stays in memory. The
// source is consumed.
Result<Output> RunJob(Command command, Source source, const LogoImgParam& param);

// Whether a picture of this size and colours fits the format, before anything is made.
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

}  // namespace dedovezir::host
