// The ESC/POS graphics functions of GS ( L: 112 (store a plane in the print buffer), 50
// (print the buffer), 67 (define a non-volatile logo) and 69 (print a non-volatile logo).
#include "printer/stream_writers.h"

#include <algorithm>

namespace dedovezir::printer {
namespace {

constexpr uint8_t kFirstColor = 49;   // c = '1': black, high energy on two-colour paper
constexpr uint8_t kSecondColor = 50;  // c = '2': red, low energy
// Function 112 takes at most this many rows per command with by = 1, fewer when the print
// buffer holds two planes.
constexpr uint64_t kBandRowsOneColor = 1662;
constexpr uint64_t kBandRowsTwoColors = 831;
// GS ( L carries a 16-bit parameter count; GS 8 L a 32-bit one.
constexpr uint64_t kShortCountMax = 65535;
constexpr uint64_t kCommandHeaderMax = 7;  // GS 8 L p1 p2 p3 p4
constexpr uint64_t kStoreParams = 10;      // m fn a bx by c xL xH yL yH
constexpr uint64_t kPrintBufferBytes = 7;  // GS ( L 02 00 30 32
constexpr uint64_t kNvParams = 10;         // m fn a kc1 kc2 b xL xH yL yH

uint64_t BandRows(const DotImage& image) {
  return image.twoColor() ? kBandRowsTwoColors : kBandRowsOneColor;
}

// GS ( L pL pH, or GS 8 L p1 p2 p3 p4 when the count needs more than 16 bits.
void PutCommandHeader(uint64_t count, Stream& out) {
  if (count <= kShortCountMax) {
    out.insert(out.end(), {0x1D, 0x28, 0x4C});
    PutU16(out, static_cast<uint32_t>(count));
  } else {
    out.insert(out.end(), {0x1D, 0x38, 0x4C});
    PutU16(out, static_cast<uint32_t>(count & 0xFFFF));
    PutU16(out, static_cast<uint32_t>(count >> 16));
  }
}

bool BandHasDots(std::span<const uint8_t> plane, uint32_t width, uint64_t top, uint64_t rows) {
  if (plane.empty()) return false;
  const uint64_t rowBytes = RowBytes(width);
  for (uint64_t y = top; y < top + rows; ++y) {
    for (uint64_t i = 0; i < rowBytes; ++i) {
      if (RowByte(plane, width, y, i) != 0) return true;
    }
  }
  return false;
}

// The planes of rows [top, top + rows) that hold a dot, first colour first; a band without
// any dot keeps one blank first-colour plane, so that its rows still take their height.
struct BandPlanes {
  std::span<const uint8_t> plane[2];
  uint8_t color[2];
  int count = 0;
};

BandPlanes PlanesOfBand(const DotImage& image, uint64_t top, uint64_t rows) {
  BandPlanes band;
  if (BandHasDots(image.first, image.width, top, rows)) {
    band.plane[band.count] = image.first;
    band.color[band.count++] = kFirstColor;
  }
  if (BandHasDots(image.second, image.width, top, rows)) {
    band.plane[band.count] = image.second;
    band.color[band.count++] = kSecondColor;
  }
  if (band.count == 0) {
    band.plane[0] = image.first;
    band.color[band.count++] = kFirstColor;
  }
  return band;
}

uint64_t PlaneCount(const DotImage& image) { return image.twoColor() ? 2 : 1; }

}  // namespace

uint64_t GraphicsStreamSize(const DotImage& image, const EncodeOptions&) {
  const uint64_t bandRows = BandRows(image);
  const uint64_t bands = (uint64_t{image.height} + bandRows - 1) / bandRows;
  return bands * (PlaneCount(image) * (kCommandHeaderMax + kStoreParams) + kPrintBufferBytes) +
         PlaneCount(image) * RowBytes(image.width) * image.height;
}

uint64_t NvStreamSize(const DotImage& image, const EncodeOptions&) {
  return kCommandHeaderMax + kNvParams +
         PlaneCount(image) * (1 + RowBytes(image.width) * image.height);
}

void WriteGraphics(const DotImage& image, const EncodeOptions&, Stream& out) {
  const uint64_t bandRows = BandRows(image);
  for (uint64_t top = 0; top < image.height; top += bandRows) {
    const uint64_t rows = std::min<uint64_t>(bandRows, image.height - top);
    const uint64_t k = RowBytes(image.width) * rows;
    const BandPlanes band = PlanesOfBand(image, top, rows);
    for (int p = 0; p < band.count; ++p) {
      // Function 112: m = 48, fn = 112, a = 48 (monochrome data), bx = by = 1.
      PutCommandHeader(kStoreParams + k, out);
      out.insert(out.end(), {0x30, 0x70, 0x30, 0x01, 0x01, band.color[p]});
      PutU16(out, image.width);
      PutU16(out, static_cast<uint32_t>(rows));
      AppendRows(band.plane[p], image.width, top, rows, out);
    }
    // Function 50: print the buffer.
    out.insert(out.end(), {0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});
  }
}

void WriteNvDefinition(const DotImage& image, const EncodeOptions& options, Stream& out) {
  const NvKey key = options.key;
  const uint64_t k = RowBytes(image.width) * image.height;
  const BandPlanes logo = PlanesOfBand(image, 0, image.height);
  PutCommandHeader(kNvParams + static_cast<uint64_t>(logo.count) * (1 + k), out);
  // Function 67: m = 48, fn = 67, a = 48, the key code, b = colour planes.
  out.insert(out.end(), {0x30, 0x43, 0x30, static_cast<uint8_t>(key[0]),
                         static_cast<uint8_t>(key[1]), static_cast<uint8_t>(logo.count)});
  PutU16(out, image.width);
  PutU16(out, image.height);
  for (int p = 0; p < logo.count; ++p) {
    out.push_back(logo.color[p]);
    AppendRows(logo.plane[p], image.width, 0, image.height, out);
  }
}

void WriteNvPrint(NvKey key, Stream& out) {
  // Function 69: the logo under key kc1 kc2, x and y scale 1.
  out.insert(out.end(), {0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45,
                         static_cast<uint8_t>(key[0]), static_cast<uint8_t>(key[1]), 0x01, 0x01});
}

void WriteNvDelete(std::optional<NvKey> key, Stream& out) {
  if (key) {
    // Function 66: the logo under key kc1 kc2.
    out.insert(out.end(), {0x1D, 0x28, 0x4C, 0x04, 0x00, 0x30, 0x42,
                           static_cast<uint8_t>((*key)[0]), static_cast<uint8_t>((*key)[1])});
  } else {
    // Function 65: every logo; d1 d2 d3 are "CLR".
    out.insert(out.end(), {0x1D, 0x28, 0x4C, 0x05, 0x00, 0x30, 0x41, 0x43, 0x4C, 0x52});
  }
}

}  // namespace dedovezir::printer
