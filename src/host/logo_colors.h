// The colours of a logo: which print colours a front end may pass on (white is the paper, and
// two colours that print alike are one), and whether a picture is a logo bitmap, white and
// one or two print colours, or a picture that wants halftoning before it is printed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/failure.h"
#include "host/source_formats.h"

namespace dedovezir::host {

// The print colours of a logo, `given` as the user wrote them, `option` the option that took
// them ("--colors"): refused (ParamError, by option) when one is white (low 24 bits 0xFFFFFF)
// or when two print as the same colour (a colour that does not print as itself prints as
// black).
std::optional<Failure> CheckPrintColors(std::span<const uint32_t> colors,
                                        std::span<const std::string> given,
                                        const std::string& option);

// The colour a printer stream prints in its second colour: white is refused, as every white
// pixel would then print.
std::optional<Failure> CheckSecondColor(uint32_t color, const std::string& given,
                                        const std::string& option);

// A logo bitmap holds at most this many colours: white and two print colours.
constexpr int kLogoBitmapColors = 3;

// Nothing when the picture could be a logo bitmap: at most kLogoBitmapColors distinct colours,
// each white, a colour that prints as itself or `secondColor`. Otherwise the sentence that
// says why not ("the source 'x.png' holds 0x7F7F7F, ..."), for a warning. Nothing as well when
// the picture cannot be decoded here (the command that reads it says why). The source is read,
// not consumed.
std::optional<std::string> NotALogoBitmap(Source& source, std::optional<uint32_t> secondColor);

}  // namespace dedovezir::host
