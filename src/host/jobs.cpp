/*
 * Runs the conversions and builds the printer streams, turning each outcome into an Output or a
 * Failure with words. Commands go to the stages shared with the exports, except a logo with a
 * tone-keeping halftone, which goes to MakeToneLogo. Printing goes in two steps: a picture or logo
 * bitmap becomes dot planes, and Encoded turns the planes into bytes. A source's block is moved
 * into the stage that reads it, so whatever else is needed from its bytes has to be taken first.
 * The functions that print or delete catch allocation exceptions and return them as MemoryError.
 */
#include "host/jobs.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "api/kept_output.h"
#include "bitmap/loader.h"
#include "bitmap/rgb_bitmap.h"
#include "host/status_words.h"
#include "host/tone_logo.h"
#include "printer/dot_planes.h"

namespace dedovezir::host {
namespace {

// A failure of a stage that read the source: a refused bitmap is named.
Failure StageFailure(Status status, const Source& source) {
  // Callers come here after moving the bitmap out of `source`; only the block is gone then, and
  // `subject` still names the picture.
  if (status == Status::FormatError) {
    return {status, source.subject + " is not a supported or intact bitmap"};
  }
  return FailureOf(status);
}

// Running out of memory is not the caller's choice. Any other refusal comes from the options or
// the picture's size, so it is marked byOption and a command line shows it as a usage error.
Failure EncoderFailure(const printer::Encoded& encoded) {
  if (encoded.refusal == printer::Refusal::kMemory) {
    return {Status::MemoryError, encoded.message};
  }
  return {Status::ParamError, encoded.message, true};
}

Failure OutOfMemory() { return {Status::MemoryError, "not enough memory for the printer stream"}; }

// Every failure of the planes becomes MemoryError here, so a caller whose planes can fail for
// another reason must deal with that first, as PrintLogo does.
Result<Output> Encoded(const printer::Planes& planes, const printer::EncodeOptions& options) {
  if (!planes) return Failure{Status::MemoryError, planes.error};
  printer::Encoded encoded = printer::Encode(planes.planes.View(), options);
  if (!encoded) return EncoderFailure(encoded);
  return Output(std::move(encoded.bytes));
}

}  // namespace

Result<Output> RunJob(Command command, Source source, const LogoImgParam& param) {
  return RunJob(command, std::move(source), param, ToneOptions{});
}

Result<Output> RunJob(Command command, Source source, const LogoImgParam& param,
                      const ToneOptions& tone) {
  // This test has to come before the shared stages, which refuse the tone-keeping halftone values.
  // For other commands the record goes on as it is.
  if (command == Command::Logo && IsToneHalftone(param.halftone)) {
    return MakeToneLogo(std::move(source), param, tone);
  }
  CommandOutput output;
  const Status status =
      RunOnBlockKeepingOutput(command, std::move(source.bitmap), &param, output);
  if (status != Status::Success) return StageFailure(status, source);
  return Output(std::move(output));
}

Result<Output> RunExport(Command command, std::optional<std::span<const uint8_t>> file,
                         const LogoImgParam* param) {
  CommandOutput output;
  const Status status = RunOnBytesKeepingOutput(command, file, param, output);
  if (status != Status::Success) return FailureOf(status);
  return Output(std::move(output));
}

Result<Output> BitmapFromPixels(uint32_t width, uint32_t height,
                                std::span<const uint8_t> pixels, size_t rowBytes, int channels) {
  if (channels != 3 && channels != 4) {
    return Failure{Status::ParamError, "a pixel has 3 (RGB) or 4 (RGBA) bytes", true};
  }
  const uint32_t fileSize = Rgb24FileSize(width, height);
  if (fileSize == 0) {
    return Failure{Status::ParamError, "a " + std::to_string(width) + " x " +
                                           std::to_string(height) +
                                           " picture is empty or too large for a bitmap",
                   true};
  }
  // The last row needs no padding after its pixels. For 2 x 3 pixels of 3 bytes with rows 8 apart,
  // 22 bytes are enough: (22 - 6) / 8 = 2 rows before the last; 21 bytes give 1 and are refused.
  // The order matters: the first two tests keep the divisor above zero and the subtraction from
  // wrapping, and dividing avoids a product that could overflow.
  const size_t rowNeeds = size_t{width} * static_cast<size_t>(channels);
  if (rowBytes < rowNeeds || pixels.size() < rowNeeds ||
      height - 1 > (pixels.size() - rowNeeds) / rowBytes) {
    return Failure{Status::ParamError, "the pixels are fewer than the picture's size needs", true};
  }
  CommandOutput file;
  file.block = platform::OwnedBlock::Allocate(fileSize);
  if (!file.block || file.block.Lock() == nullptr) return FailureOf(Status::MemoryError);
  // The block stays locked, because Output::bytes() reads straight from its data().
  file.length = fileSize;
  WriteRgb24File(width, height, pixels.data(), rowBytes, channels, file.block.data());
  return Output(std::move(file));
}

std::optional<Failure> CheckPrinterFits(const printer::EncodeOptions& options, uint32_t width,
                                        uint32_t height, bool twoColor) {
  const printer::Encoded fits = printer::CheckFits(options, width, height, twoColor);
  if (fits) return std::nullopt;
  return EncoderFailure(fits);
}

Result<Output> PrintLogo(std::span<const uint8_t> logoBitmap,
                         const printer::EncodeOptions& options) {
  try {
    const printer::Planes planes = printer::PlanesFromLogoBitmap(logoBitmap);
    if (!planes && !planes.outOfMemory) {
      return Failure{Status::FormatError, "the logo bitmap is not intact: " + planes.error};
    }
    return Encoded(planes, options);
  } catch (const std::bad_alloc&) {
    // A container asked for more than it can ever hold throws length_error instead of bad_alloc;
    // both are reported as lack of memory, so neither reaches the front end.
    return OutOfMemory();
  } catch (const std::length_error&) {
    return OutOfMemory();
  }
}

Result<Output> PrintBitmap(Source source, const printer::EncodeOptions& options,
                           std::optional<uint32_t> secondColor) {
  try {
    // The colour table decides too: a two-colour logo stays two-colour where no pixel has
    // one of its colours.
    bool tableHolds = false;
    if (secondColor) {
      // The colour table must be read now, since decoding consumes the bitmap and passes on only
      // pixels. The block is unlocked again before it is handed over.
      if (source.bitmap.Lock() == nullptr) return FailureOf(Status::MemoryError);
      tableHolds = printer::ColorTableIsTwoColor(
          {source.bitmap.data(), source.bitmap.size()}, *secondColor);
      source.bitmap.Unlock();
    }
    platform::OwnedBlock image;
    if (const Status status = DecodeRgb24Image(std::move(source.bitmap)).TakeLocked(image);
        status != Status::Success) {
      return StageFailure(status, source);
    }
    const printer::Planes planes =
        printer::PlanesFromRgb24({image.data(), image.size()}, secondColor, tableHolds);
    // The planes are all that the encoder reads, so the pixels are freed before the stream is
    // built, which keeps the peak of memory lower.
    image.Reset();
    return Encoded(planes, options);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  } catch (const std::length_error&) {
    return OutOfMemory();
  }
}

Result<Output> PrintStoredLogo(printer::NvKey key) {
  try {
    printer::Encoded encoded = printer::NvPrintCommand(key);
    if (!encoded) return EncoderFailure(encoded);
    return Output(std::move(encoded.bytes));
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

// No key means every stored logo, so a caller that failed to read a key must report that and not
// pass an empty one.
Result<Output> DeleteStoredLogos(std::optional<printer::NvKey> key) {
  try {
    printer::Encoded encoded = printer::NvDeleteCommand(key);
    if (!encoded) return EncoderFailure(encoded);
    return Output(std::move(encoded.bytes));
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

}  // namespace dedovezir::host
