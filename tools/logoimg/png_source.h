// PNG sources for the logoimg commands. The library reads bitmaps only, so a PNG source is
// decoded here, laid over white by its alpha, and handed to the library as a temporary
// 24-bit bitmap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "cli.h"

namespace logoimg {

// True when the path ends in ".png", letters in any case.
bool IsPngPath(const std::string& path);

// Width and height from the header of a PNG file: 0 when it is a readable PNG; otherwise the
// line and the status (the exit code) that the conversion gives the same file, printed.
int ReadPngSize(const std::string& path, int32_t& width, int32_t& height);

// RunExport for a PNG source: decodes it (any colour type and bit depth, interlaced or not),
// writes it as a bottom-up 24-bit bitmap under a unique name in the system temporary
// directory, runs `fn` on that file and removes it again on every path. A PNG that cannot
// be read or decoded gives one line on stderr and LOGOIMG_ERR_SOURCE. Returns the exit code.
int RunExportOnPng(ExportFn fn, const std::string& source, const LogoImgParam& param,
                   const std::string& destination);

}  // namespace logoimg
