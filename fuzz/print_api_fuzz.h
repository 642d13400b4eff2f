// One fuzz input through the C interface (fuzz_print_api), in the layout of the host jobs
// target (host_jobs_fuzz.h), whose seeds it takes: byte 0, then the parameter prefix, then
// the source. Byte 0 chooses more here:
//   bits 0-1  the command (logo, resize, brightness, extraction), as for the host jobs
//   bits 2-3  the road: 0 the record as the prefix gives it; 1 a tone-keeping logo (method,
//             gamma and stretch from bits 4-7) or the record's size field from bits 4-7
//             for the other commands; 2 a printer stream in the format bits 4-7 choose (the
//             logo's, or dedovezir_encode of the source); 3 the logo record's size field
//             from bits 4-7, with a source pointer, length or output left out by bit 4-5
// Every call ends in a status and, unless the output record was left out, either bytes and
// no line or a line that ends with the status and no bytes; a made logo, resize, brightness
// or extraction is the host job's bytes on the same source and record. Leaks are the leak
// checker's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <dedovezir/print.h>

#include "export_input.h"
#include "host/jobs.h"
#include "host/source_formats.h"
#include "host/status_words.h"
#include "host_fuzz.h"

namespace dedovezir::fuzz {

constexpr uint32_t kPrintApiMaxPixels = uint32_t{1} << 18;

struct Call {
  int32_t status = -1;
  DedovezirOutput output{nullptr, 0, nullptr};
};

// The output's form for the status; its bytes stay for the caller, who releases them.
inline void RequireForm(const Call& call, bool hasOutput) {
  const int32_t s = call.status;
  Require(s == DEDOVEZIR_OK || s == DEDOVEZIR_ERR_SOURCE || s == DEDOVEZIR_ERR_PARAM ||
              s == DEDOVEZIR_ERR_OUTPUT || s == DEDOVEZIR_ERR_MEMORY || s == DEDOVEZIR_ERR_FORMAT,
          "a status the interface does not give");
  if (!hasOutput) {
    Require(s == DEDOVEZIR_ERR_OUTPUT, "a call without an output record did not say so");
    return;
  }
  Require(s != DEDOVEZIR_ERR_OUTPUT, "an output record given was called missing");
  if (s == DEDOVEZIR_OK) {
    Require(call.output.data != nullptr && call.output.message == nullptr,
            "a success without bytes, or with a line");
    return;
  }
  Require(call.output.data == nullptr && call.output.size == 0, "a failure with bytes");
  Require(call.output.message != nullptr || s == DEDOVEZIR_ERR_MEMORY, "a failure without a line");
  if (call.output.message == nullptr) return;
  const std::string line = call.output.message;
  const std::string ending = std::string(" (") + dedovezir_status_name(s) + ", " +
                             std::to_string(s) + ")";
  Require(line.size() > ending.size() && line.ends_with(ending),
          "a line that does not end with its status");
  Require(line.find('\n') == std::string::npos, "a line of more than one line");
}

inline void CheckPrintApi(const uint8_t* data, size_t size) {
  const uint8_t choice = size != 0 ? data[0] : 0;
  const int command = choice & 3;
  const int road = (choice >> 2) & 3;
  const int extra = choice >> 4;
  const ExportInput input = size != 0 ? DecodeInput(data + 1, size - 1) : DecodeInput(data, 0);
  const std::vector<uint8_t> file = SourceBytes({input.file, input.fileSize});
  const LogoImgParam& p = input.param;
  const uint32_t colors[2] = {p.colors != nullptr ? p.colors[0] : 0,
                              p.colors != nullptr && p.colorCount >= 2 ? p.colors[1] : 0};

  const uint8_t* source = file.empty() ? data : file.data();  // never null: a length of 0
  size_t sourceSize = file.size();
  bool hasOutput = true;
  if (road == 3) {
    if (extra & 1) source = nullptr;
    if (extra & 2) sourceSize = SIZE_MAX - (extra & 12);
    if ((extra & 12) == 12) hasOutput = false;
  }

  LogoImgParam jobParam = p;  // what the host job gets, for the comparison
  jobParam.colors = colors;
  Call call;
  DedovezirOutput* out = hasOutput ? &call.output : nullptr;
  bool comparable = road == 0 || road == 1;
  switch (command) {
    case 0: {
      DedovezirLogoOptions logo;
      dedovezir_init_logo_options(&logo, sizeof logo);
      logo.width = p.width;
      logo.height = p.height;
      logo.colorCount = p.colorCount;
      std::memcpy(logo.colors, colors, sizeof colors);
      logo.halftone = p.halftone;
      logo.brightness = p.brightness;
      logo.maxPixels = kPrintApiMaxPixels;
      if (road == 1) {
        logo.halftone = host::kFirstToneHalftone + extra % 6;
        logo.gamma = host::kMinGamma + 25 * extra;
        logo.stretch = extra & 1;
        jobParam.halftone = logo.halftone;
      }
      if (road == 3) logo.size = static_cast<uint32_t>(4 * extra);
      // 0 is a side in proportion here, refused by the exports' record.
      comparable = comparable && p.width > 0 && p.height > 0;
      if (road == 2) {
        DedovezirPrinterOptions printer;
        dedovezir_init_printer_options(&printer, sizeof printer);
        const std::span<const printer::FormatRow> formats = printer::Formats();
        printer.format = formats[static_cast<size_t>(extra) % formats.size()].name;
        call.status = dedovezir_logo_stream(source, sourceSize, &logo, &printer, out);
      } else {
        call.status = dedovezir_logo(source, sourceSize, &logo, out);
      }
      if (comparable && call.status == DEDOVEZIR_OK) {
        // The tone settings the call took.
        host::Result<host::Source> opened =
            host::OpenSource(std::span<const uint8_t>(file), RulesWithLimit(kPrintApiMaxPixels));
        Require(static_cast<bool>(opened), "the interface opened a source the host refuses");
        const host::Result<host::Output> job =
            host::RunJob(Command::Logo, std::move(*opened), jobParam,
                         {logo.gamma, logo.stretch == 1});
        Require(job && std::ranges::equal(job->bytes(), std::span<const uint8_t>(
                                                            call.output.data, call.output.size)),
                "a logo differs from the host job's");
      }
      comparable = false;
      break;
    }
    case 1: {
      DedovezirResizeOptions resize{sizeof resize, p.width, p.height, kPrintApiMaxPixels};
      if (road == 1 || road == 3) resize.size = static_cast<uint32_t>(4 * extra);
      call.status = dedovezir_resize(source, sourceSize, &resize, out);
      break;
    }
    case 2: {
      DedovezirBrightnessOptions brightness{sizeof brightness, p.brightness, kPrintApiMaxPixels};
      if (road == 1 || road == 3) brightness.size = static_cast<uint32_t>(4 * extra);
      call.status = dedovezir_brightness(source, sourceSize, &brightness, out);
      break;
    }
    default: {
      DedovezirExtractOptions extract;
      dedovezir_init_extract_options(&extract, sizeof extract);
      extract.width = p.width;
      extract.height = p.height;
      extract.colorCount = p.colorCount;
      std::memcpy(extract.keys, colors, sizeof colors);
      extract.pixelFormat = p.pixelFormat;
      extract.maxPixels = kPrintApiMaxPixels;
      if (road == 1 || road == 3) extract.size = static_cast<uint32_t>(4 * extra);
      if (road == 2) {
        DedovezirPrinterOptions printer;
        dedovezir_init_printer_options(&printer, sizeof printer);
        const std::span<const printer::FormatRow> formats = printer::Formats();
        printer.format = formats[static_cast<size_t>(extra) % formats.size()].name;
        printer.twoColor = p.pixelFormat == 2 ? 0 : 1;
        call.status = dedovezir_encode(source, sourceSize, &printer, out);
      } else {
        call.status = dedovezir_extract(source, sourceSize, &extract, out);
      }
      break;
    }
  }
  RequireForm(call, hasOutput);
  if (comparable && call.status == DEDOVEZIR_OK) {
    host::Result<host::Source> opened =
        host::OpenSource(std::span<const uint8_t>(file), RulesWithLimit(kPrintApiMaxPixels));
    Require(static_cast<bool>(opened), "the interface opened a source the host refuses");
    const host::Result<host::Output> job =
        host::RunJob(static_cast<Command>(command), std::move(*opened), jobParam);
    Require(job && std::ranges::equal(job->bytes(), std::span<const uint8_t>(call.output.data,
                                                                             call.output.size)),
            "a command's bytes differ from the host job's");
  }
  dedovezir_release(&call.output);
}

}  // namespace dedovezir::fuzz
