// Resize, brightness and extraction: the exports' commands on bytes in memory, with the
// exports' checks, stages and bytes (host::RunJob); and a host's pixels as a bitmap.
#include <utility>

#include "calls.h"
#include "host/jobs.h"
#include "host/vocabulary.h"

namespace dedovezir::print_api {
namespace {

// Each equals its full record for now, so one size is accepted per record. When a record grows,
// its constant keeps the old size so that older callers still pass.
constexpr size_t kOldestResizeOptions = sizeof(DedovezirResizeOptions);
constexpr size_t kOldestBrightnessOptions = sizeof(DedovezirBrightnessOptions);
constexpr size_t kOldestExtractOptions = sizeof(DedovezirExtractOptions);

// Stricter than the logo's check: a 0 does not mean "in proportion" here, so 0 x 200 is refused
// just as -1 x 200 is.
std::optional<host::Failure> CheckSides(int32_t width, int32_t height) {
  if (width > 0 && height > 0) return std::nullopt;
  return Refused("width " + std::to_string(width) + " x height " + std::to_string(height) +
                 ": both are pixels, 1 or more");
}

// Both ends count: 1 and 5 pass, 0 and 6 are refused. A zeroed record that skipped its init call
// therefore fails here.
std::optional<host::Failure> CheckBrightness(int32_t brightness) {
  if (brightness >= 1 && brightness <= 5) return std::nullopt;
  return Refused("brightness is " + std::to_string(brightness) + "; give 1 to 5");
}

// Refuses at the first bad field, in the order sides, pixel format, colour count, so a caller with
// several mistakes learns of them one call at a time.
std::optional<host::Failure> CheckExtraction(const DedovezirExtractOptions& options) {
  if (auto refused = CheckSides(options.width, options.height)) return refused;
  if (options.pixelFormat != DEDOVEZIR_PIXEL_FORMAT_1BIT &&
      options.pixelFormat != DEDOVEZIR_PIXEL_FORMAT_8BIT) {
    return Refused("pixelFormat is " + std::to_string(options.pixelFormat) +
                   "; give 2 (1-bit) or 256 (8-bit)");
  }
  // There is no upper limit, unlike the logo's 1 or 2, because in the 8-bit form the count is also
  // the palette index of the pixels that match no key, modulo 256: 300 gives index 44.
  if (options.colorCount < 1) {
    return Refused("colorCount is " + std::to_string(options.colorCount) + "; give 1 or more");
  }
  return std::nullopt;
}

// The shared end of resize, brightness and extraction. It expects `param` to be checked already
// and to stay alive, with any array it points to, until the job is done. The source is opened only
// here, so a refused record is reported ahead of a bad picture.
int32_t RunCommand(host::Command command, const uint8_t* source, size_t sourceSize,
                   uint32_t maxPixels, const LogoImgParam& param, DedovezirOutput* output) {
  host::Result<host::Source> opened = OpenBytes(source, sourceSize, maxPixels);
  if (!opened) return Deliver(opened.failure(), output);
  // The source is moved into the job, so `opened` must not be read after this.
  return Deliver(host::RunJob(command, std::move(*opened), param), output);
}

}  // namespace
}  // namespace dedovezir::print_api

using namespace dedovezir;
using print_api::Deliver;

extern "C" int32_t DEDOVEZIR_CALL dedovezir_init_resize_options(DedovezirResizeOptions* options,
                                                                uint32_t size) {
  // The sides stay 0 because they have no default, and CheckSides refuses 0: a caller who forgets
  // to set them gets a message instead of a guessed size.
  return print_api::InitRecord(options, size, DedovezirResizeOptions{},
                               print_api::kOldestResizeOptions);
}

extern "C" int32_t DEDOVEZIR_CALL dedovezir_init_brightness_options(
    DedovezirBrightnessOptions* options, uint32_t size) {
  // maxPixels stays 0, which OpenBytes takes as the host's default limit.
  DedovezirBrightnessOptions defaults{};
  defaults.brightness = host::kDefaultBrightness;
  return print_api::InitRecord(options, size, defaults, print_api::kOldestBrightnessOptions);
}

extern "C" int32_t DEDOVEZIR_CALL dedovezir_init_extract_options(DedovezirExtractOptions* options,
                                                                 uint32_t size) {
  DedovezirExtractOptions defaults{};
  defaults.colorCount = 1;
  // keys[0] stays 0, black. This white second key has no effect while colorCount is at its default
  // of 1, and starts to count when the caller raises it to 2.
  defaults.keys[1] = 0xFFFFFF;
  defaults.pixelFormat = DEDOVEZIR_PIXEL_FORMAT_1BIT;
  return print_api::InitRecord(options, size, defaults, print_api::kOldestExtractOptions);
}

extern "C" int32_t DEDOVEZIR_CALL dedovezir_resize(const uint8_t* source, size_t sourceSize,
                                                   const DedovezirResizeOptions* options,
                                                   DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    // CheckRecord runs the lambda only after the pointer and size have passed, so it can read the
    // fields without tests of its own. The lambda adapts CheckSides, which takes two numbers
    // instead of a record.
    if (auto refused = print_api::CheckRecord(
            options, "DedovezirResizeOptions", print_api::kOldestResizeOptions,
            [](const auto& given) { return print_api::CheckSides(given.width, given.height); })) {
      return Deliver(*refused, output);
    }
    // Starts zeroed, and only the two fields set below carry a request; the others stay zero for
    // this command.
    LogoImgParam param{};
    param.width = options->width;
    param.height = options->height;
    return print_api::RunCommand(host::Command::Resize, source, sourceSize, options->maxPixels,
                                 param, output);
  });
}

extern "C" int32_t DEDOVEZIR_CALL dedovezir_brightness(const uint8_t* source, size_t sourceSize,
                                                       const DedovezirBrightnessOptions* options,
                                                       DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    if (auto refused = print_api::CheckRecord(
            options, "DedovezirBrightnessOptions", print_api::kOldestBrightnessOptions,
            [](const auto& given) { return print_api::CheckBrightness(given.brightness); })) {
      return Deliver(*refused, output);
    }
    // Width and height stay 0, as this command's record has no size to give.
    LogoImgParam param{};
    param.brightness = options->brightness;
    return print_api::RunCommand(host::Command::Brightness, source, sourceSize,
                                 options->maxPixels, param, output);
  });
}

extern "C" int32_t DEDOVEZIR_CALL dedovezir_extract(const uint8_t* source, size_t sourceSize,
                                                    const DedovezirExtractOptions* options,
                                                    DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    // CheckExtraction takes the whole record, so it is passed as it is, without a lambda around
    // it.
    if (auto refused = print_api::CheckRecord(options, "DedovezirExtractOptions",
                                              print_api::kOldestExtractOptions,
                                              print_api::CheckExtraction)) {
      return Deliver(*refused, output);
    }
    LogoImgParam param{};
    param.width = options->width;
    param.height = options->height;
    param.colorCount = options->colorCount;
    // Points into the caller's record instead of copying the keys; that holds because the job
    // finishes before this call returns.
    param.colors = options->keys;
    param.pixelFormat = options->pixelFormat;
    return print_api::RunCommand(host::Command::Extract, source, sourceSize, options->maxPixels,
                                 param, output);
  });
}

// Takes plain arguments instead of an options record, so there is no size field to check and the
// tests stand here directly. The result is a bitmap file that the other calls accept as their
// source.
extern "C" int32_t DEDOVEZIR_CALL dedovezir_bitmap_from_pixels(uint32_t width, uint32_t height,
                                                               const uint8_t* pixels,
                                                               size_t pixelsSize, size_t rowBytes,
                                                               int32_t channels,
                                                               DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    // Reported as a missing source, not as a bad parameter, so the status tells the two apart.
    if (pixels == nullptr) {
      return Deliver(host::Failure{Status::SourceError, "no pixels (a null pointer)"}, output);
    }
    // Subtracts instead of adding, since pointer plus length could wrap round and look small. With
    // 32-bit addresses, pixels at 0xFFFFF000 leave 4095 bytes, so a length of 4096 is refused.
    if (pixelsSize > SIZE_MAX - reinterpret_cast<uintptr_t>(pixels)) {
      return Deliver(print_api::Refused("the pixels' length " + std::to_string(pixelsSize) +
                                        " runs past the end of memory"),
                     output);
    }
    // The only test of the layout made here. Width, height, rowBytes and channels go on unchanged
    // to BitmapFromPixels, and a failure it returns reaches the caller through Deliver.
    if (rowBytes == 0) return Deliver(print_api::Refused("rowBytes is 0"), output);
    return Deliver(host::BitmapFromPixels(width, height, {pixels, pixelsSize}, rowBytes, channels),
                   output);
  });
}
