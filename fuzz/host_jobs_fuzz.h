// One fuzz input through the host jobs (fuzz_host_jobs). Byte 0 chooses the command (b % 4:
// logo, resize, brightness, extraction); the next kPrefixBytes are an export target's
// parameter prefix, decoded as export_input.h decodes it; the rest is the source file (BMP or
// PNG, see SourceBytes in host_fuzz.h), opened with host::OpenSource and a limit of 2^18
// pixels.
//
// OpenSource refuses the source as the format's header probe refuses it, and refuses
// (FormatError) one the probe finds larger than the limit; a bitmap it refuses otherwise, the
// export refuses too, with the same status (or the record's ParamError). An opened bitmap is
// its own bytes. host::RunJob on the opened source gives the status and the bytes that
// host::RunExport gives on its bitmap's bytes and the same record, the record's ParamError
// when the export's checks refuse it, and words with every failure. No block is left behind.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "api/logo_api.h"
#include "api/validation.h"
#include "bitmap/alpha_mask.h"
#include "bitmap/bitmap_format.h"
#include "bitmap/rgb_bitmap.h"
#include "export_input.h"
#include "host/jobs.h"
#include "host/source_formats.h"
#include "host_fuzz.h"

namespace dedovezir::fuzz {

constexpr int64_t kJobsMaxPixels = int64_t{1} << 18;

static_assert(static_cast<int>(Command::Logo) == static_cast<int>(Export::Logo) &&
              static_cast<int>(Command::Resize) == static_cast<int>(Export::Resize) &&
              static_cast<int>(Command::Brightness) == static_cast<int>(Export::Brightness) &&
              static_cast<int>(Command::Extract) == static_cast<int>(Export::Extract));

inline void CheckHostJobs(const uint8_t* data, size_t size) {
  const int chosen = size != 0 ? data[0] % 4 : 0;
  const auto command = static_cast<Command>(chosen);
  const ExportInput input = size != 0 ? DecodeInput(data + 1, size - 1) : DecodeInput(data, 0);
  const std::vector<uint8_t> file = SourceBytes({input.file, input.fileSize});
  const int32_t validation = ValidationStatus(static_cast<Export>(chosen), input.param);
  const host::SourceFormat& format = FormatOf(file);
  const bool bitmap = &format == &host::SourceFormats()[0];

  const host::Result<host::PictureSize> probed = format.probe(file, "the source");
  host::Result<host::Source> source = host::OpenSource(file, RulesWithLimit(kJobsMaxPixels));
  if (!probed) {
    Require(!source && source.status() == probed.status(),
            "OpenSource and the format's probe disagree on a header");
  } else if (Pixels(*probed) > static_cast<uint64_t>(kJobsMaxPixels)) {
    Require(!source && source.status() == Status::FormatError,
            "the pixel guard let a larger picture through");
    return;
  }
  if (!source) {
    RequireFailure(source.failure(), {Status::FormatError, Status::MemoryError},
                   "OpenSource fails with a status it does not give");
    if (bitmap) {
      const host::Result<host::Output> exported =
          host::RunExport(command, std::span<const uint8_t>(file), &input.param);
      Require(!exported && exported.status() == (validation != LOGOIMG_SUCCESS
                                                     ? Status::ParamError
                                                     : source.status()),
              "the export and OpenSource disagree on a bitmap");
    }
    return;
  }

  Require(source->format == &format, "a source opened as another format than its signature's");
  const std::vector<uint8_t> opened = BytesOf(source->bitmap);
  // A bitmap stays as it is, unless its transparent pixels were laid over white: then it is
  // the classic 24-bit bitmap of its size.
  const bool laidOverWhite = bitmap && opened != file;
  Require(!laidOverWhite || FindAlphaMask(file).has_value(),
          "an opened bitmap without an alpha mask is not its own bytes");
  const uint32_t classicSize = Rgb24FileSize(static_cast<uint32_t>(source->size.width),
                                             static_cast<uint32_t>(source->size.height));
  Require(!laidOverWhite || (opened.size() == classicSize &&
                             bmp::ReadU16(opened.data() + bmp::kBiBitCount) == 24),
          "a bitmap laid over white is no classic 24-bit bitmap of its size");
  const host::Result<host::Output> exported =
      host::RunExport(command, std::span<const uint8_t>(opened), &input.param);
  const host::Result<host::Output> job = host::RunJob(command, std::move(*source), input.param);
  Require(job.status() == exported.status(), "a job and its export give different statuses");
  if (validation != LOGOIMG_SUCCESS) {
    Require(job.status() == Status::ParamError, "a record the checks refuse was not refused");
  }
  if (job) {
    Require(!job->bytes().empty(), "a job made nothing");
    Require(std::ranges::equal(job->bytes(), exported->bytes()),
            "a job's output differs from its export's");
  } else {
    RequireFailure(job.failure(), {Status::ParamError, Status::FormatError, Status::MemoryError},
                   "a job fails with a status it cannot give");
    Require(!job.failure().byOption, "a job refuses by option");
  }
}

inline void CheckHostJobsInput(const uint8_t* data, size_t size) {
  const BlockBalance balance;
  CheckHostJobs(data, size);
  balance.Require();
}

}  // namespace dedovezir::fuzz
