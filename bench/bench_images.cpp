/*
 * Draws a synthetic picture as bottom-up 24-bit rows and turns it into complete bitmap files held
 * in memory. MakePhotoLike fills a Picture, and an encoder reads it unchanged, starts the file
 * with Headers, adds the colour table if there is one and then the pixel bytes. Rows stay in the
 * same bottom-up order throughout, so nothing is flipped on the way. The two palette encoders
 * share one index rule and one table, which have to agree. Nothing touches the disk until
 * WriteFile.
 */
#include "bench_images.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace bench {
namespace {

// The 14-byte file header plus the 40-byte info header; the colour table, or the pixels when there
// is none, starts here.
constexpr uint32_t kHeaders = 54;
constexpr uint32_t kRle8 = 1;

// Writes little-endian byte by byte, so the result depends neither on the host's byte order nor on
// the alignment of p.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// Headers and colour table of a classic bottom-up file whose pixel bytes follow.
Bytes Headers(const Picture& picture, uint16_t bits, uint32_t compression,
              uint32_t tableEntries, size_t pixelBytes) {
  // With 256 table entries the pixels start at 54 + 1024 = 1078, without a table at 54.
  const uint32_t offBits = kHeaders + 4 * tableEntries;
  // The zero fill supplies the header fields not set below and leaves room for the table, which
  // AppendTable332 writes in place.
  Bytes file(offBits, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(&file[2], static_cast<uint32_t>(offBits + pixelBytes));
  Put32(&file[10], offBits);
  Put32(&file[14], 40);
  Put32(&file[18], static_cast<uint32_t>(picture.width));
  // A positive height marks the rows as bottom-up, matching the order in Picture.
  Put32(&file[22], static_cast<uint32_t>(picture.height));
  Put16(&file[26], 1);
  Put16(&file[28], bits);
  Put32(&file[30], compression);
  Put32(&file[34], static_cast<uint32_t>(pixelBytes));
  Put32(&file[46], tableEntries);
  return file;
}

// Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes. The 64-bit product keeps wide rows from overflowing.
size_t StrideOf(uint64_t bits, uint64_t width) {
  return static_cast<size_t>(((bits * width + 31) / 32) * 4);
}

// Red keeps its top three bits, green three and blue two. The bytes 40, 55, 215 (blue first) give
// 0xC0 | 0x04 | 0 = 0xC4.
uint8_t Index332(const uint8_t* bgr) {
  return static_cast<uint8_t>((bgr[2] & 0xE0) | ((bgr[1] >> 3) & 0x1C) | (bgr[0] >> 6));
}

// The inverse of Index332, with each field stretched so that its largest value becomes 255. Index
// 0xC4 gives blue 0, green 255 / 7 = 36 and red 6 * 255 / 7 = 218. The file must already hold the
// 1024 table bytes.
void AppendTable332(Bytes& file) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint8_t* entry = &file[kHeaders + 4 * i];
    entry[0] = static_cast<uint8_t>((i & 3) * 255 / 3);
    entry[1] = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
    entry[2] = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
  }
}

// Through resize and memcpy: GCC 12 at -O3 warns falsely about vector::insert of a range.
void Append(Bytes& out, const uint8_t* bytes, size_t count) {
  const size_t at = out.size();
  out.resize(at + count);
  // With nothing to add, out[at] would lie past the end, so the address is not formed.
  if (count != 0) std::memcpy(&out[at], bytes, count);
}

uint8_t Clamp(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// One row of indexes as encoded runs (two or more equal bytes) and absolute runs (three or
// more others); single leftovers become runs of one.
void EncodeRleRow(const uint8_t* row, int32_t width, Bytes& out) {
  std::vector<uint8_t> literals;
  auto flushLiterals = [&]() {
    size_t at = 0;
    // After a zero byte the values 0, 1 and 2 are escape codes in RLE8, so an absolute run needs
    // at least three pixels. 257 literals become one absolute run of 255, a padding byte and two
    // runs of one.
    while (literals.size() - at >= 3) {
      const size_t n = std::min<size_t>(255, literals.size() - at);
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(n));
      Append(out, literals.data() + at, n);
      if (n & 1) out.push_back(0);  // absolute runs end on a 16-bit boundary
      at += n;
    }
    for (; at < literals.size(); ++at) {
      out.push_back(1);
      out.push_back(literals[at]);
    }
    literals.clear();
  };
  int32_t x = 0;
  while (x < width) {
    // The cap of 255 keeps the count in one byte: 600 equal pixels become runs of 255, 255 and 90.
    int32_t run = 1;
    while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
    if (run >= 2) {
      // The pending literals lie to the left of this run, so they have to go out first.
      flushLiterals();
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(row[x]);
    } else {
      literals.push_back(row[x]);
    }
    x += run;
  }
  flushLiterals();
}

}  // namespace

Picture MakePhotoLike(int32_t width, int32_t height, uint32_t seed) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.stride = StrideOf(24, static_cast<uint64_t>(width));
  // Zero-filled, so the padding after each row stays zero; the loop writes only the 3 * width
  // colour bytes.
  picture.rows.assign(picture.stride * static_cast<size_t>(height), 0);

  const double w = width;
  const double h = height;
  const double scale = std::min(w, h);
  // Strokes stay thin: one pixel, a little more on the largest pictures.
  const double strokeHalf = 0.5 + scale / 2400.0;
  // Spacing of the text-like marks: a width of 576 gives 6, and narrow pictures stop at 4 so that
  // gaps remain between marks.
  const int32_t pitch = std::max(4, width / 90);
  // The + 1 keeps seed 0 from starting the xorshift at zero, a state it could never leave.
  uint32_t state = seed * 2654435761u + 1;

  for (int32_t row = 0; row < height; ++row) {
    const double y = height - 1 - row;  // top-down coordinates, as the picture is seen
    const double v = y / h;
    uint8_t* out = &picture.rows[static_cast<size_t>(row) * picture.stride];
    for (int32_t col = 0; col < width; ++col) {
      const double x = col;
      const double u = x / w;
      // Gradients: red across, green down, blue falling off from the centre.
      const double du = u - 0.5;
      const double dv = v - 0.5;
      double r = 40 + 180 * u;
      double g = 30 + 190 * v;
      double b = 210 - 260 * (du * du + dv * dv);

      // Hard-edged shapes in flat colours.
      const double c1u = u - 0.30, c1v = v - 0.35;
      // Distances are in fractions of width and height, so the disc and the ring turn into
      // ellipses when the picture is not square.
      const double c2u = u - 0.72, c2v = v - 0.70;
      const double ring = std::sqrt(c2u * c2u + c2v * c2v);
      if (c1u * c1u + c1v * c1v < 0.18 * 0.18) {
        r = 215, g = 55, b = 40;
      } else if (u > 0.56 && u < 0.90 && v > 0.12 && v < 0.40) {
        r = 30, g = 60, b = 190;
      } else if (ring < 0.13 && ring > 0.08) {
        r = 240, g = 210, b = 30;
      }

      // Thin dark strokes: three diagonals and a block of text-like marks.
      bool stroke = false;
      for (double offset : {-0.35, 0.05, 0.4}) {
        // |x - y - c| / sqrt(2) is the distance from the pixel to the 45-degree line x - y = c.
        if (std::fabs(x - y - offset * scale) / 1.41421356 < strokeHalf) stroke = true;
      }
      if (u > 0.08 && u < 0.48 && v > 0.66 && v < 0.92) {
        // Bands are 3 * pitch rows tall and only even ones carry marks. Every seventh cell stays
        // empty, shifted by the band: cells 3 and 10 in band 0, cells 1 and 8 in band 2.
        const int32_t line = static_cast<int32_t>(y) / (3 * pitch);
        if ((line & 1) == 0 && col % pitch < std::max(1, pitch / 5) &&
            ((col / pitch + line) % 7) != 3) {
          stroke = true;
        }
      }
      // Comes after the shapes, so strokes run over them.
      if (stroke) r = 18, g = 16, b = 22;

      // Sensor-like noise on every channel.
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // Each channel takes its own five bits, giving -16 to 15, halved below to -8 to 7. The
      // generator steps once per pixel in loop order, so reordering the loops or splitting them up
      // would change the picture.
      const int32_t n0 = static_cast<int32_t>(state & 31) - 16;
      const int32_t n1 = static_cast<int32_t>((state >> 5) & 31) - 16;
      const int32_t n2 = static_cast<int32_t>((state >> 10) & 31) - 16;
      out[3 * col + 0] = Clamp(static_cast<int32_t>(b) + n0 / 2);
      out[3 * col + 1] = Clamp(static_cast<int32_t>(g) + n1 / 2);
      out[3 * col + 2] = Clamp(static_cast<int32_t>(r) + n2 / 2);
    }
  }
  return picture;
}

Bytes Encode24(const Picture& picture) {
  Bytes file = Headers(picture, 24, 0, 0, picture.rows.size());
  // The rows already have the file's stride, row order and byte order, so they are copied whole,
  // padding included.
  Append(file, picture.rows.data(), picture.rows.size());
  return file;
}

Bytes EncodePalette8(const Picture& picture) {
  const size_t stride = StrideOf(8, static_cast<uint64_t>(picture.width));
  Bytes file = Headers(picture, 8, 0, 256, stride * static_cast<size_t>(picture.height));
  AppendTable332(file);
  const size_t start = file.size();
  file.resize(start + stride * static_cast<size_t>(picture.height), 0);
  for (int32_t row = 0; row < picture.height; ++row) {
    const uint8_t* in = &picture.rows[static_cast<size_t>(row) * picture.stride];
    uint8_t* out = &file[start + static_cast<size_t>(row) * stride];
    for (int32_t col = 0; col < picture.width; ++col) out[col] = Index332(in + 3 * col);
  }
  return file;
}

Bytes EncodeRle8(const Picture& picture) {
  Bytes stream;
  std::vector<uint8_t> indexes(static_cast<size_t>(picture.width));
  for (int32_t row = 0; row < picture.height; ++row) {
    const uint8_t* in = &picture.rows[static_cast<size_t>(row) * picture.stride];
    for (int32_t col = 0; col < picture.width; ++col) indexes[col] = Index332(in + 3 * col);
    EncodeRleRow(indexes.data(), picture.width, stream);
    if (row + 1 < picture.height) {
      stream.push_back(0);  // end of line
      stream.push_back(0);
    }
  }
  // The last row ends with this mark alone, without an end of line before it.
  stream.push_back(0);  // end of bitmap
  stream.push_back(1);
  // The header records the encoded size, so it can only be made once the stream is complete.
  Bytes file = Headers(picture, 8, kRle8, 256, stream.size());
  AppendTable332(file);
  Append(file, stream.data(), stream.size());
  return file;
}

Bytes Encode16(const Picture& picture) {
  const size_t stride = StrideOf(16, static_cast<uint64_t>(picture.width));
  Bytes file = Headers(picture, 16, 0, 0, stride * static_cast<size_t>(picture.height));
  const size_t start = file.size();
  file.resize(start + stride * static_cast<size_t>(picture.height), 0);
  for (int32_t row = 0; row < picture.height; ++row) {
    const uint8_t* in = &picture.rows[static_cast<size_t>(row) * picture.stride];
    uint8_t* out = &file[start + static_cast<size_t>(row) * stride];
    for (int32_t col = 0; col < picture.width; ++col) {
      const uint8_t* p = in + 3 * col;
      // Five bits per channel with red highest and bit 15 clear: blue 40, green 55, red 215 give
      // 26 << 10 | 6 << 5 | 5 = 0x68C5.
      Put16(out + 2 * col, static_cast<uint32_t>(((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) |
                                                 (p[0] >> 3)));
    }
  }
  return file;
}

Bytes Encode32(const Picture& picture) {
  // Four-byte pixels always end on a 32-bit boundary, so no padding is needed.
  const size_t stride = 4 * static_cast<size_t>(picture.width);
  Bytes file = Headers(picture, 32, 0, 0, stride * static_cast<size_t>(picture.height));
  const size_t start = file.size();
  file.resize(start + stride * static_cast<size_t>(picture.height), 0);
  for (int32_t row = 0; row < picture.height; ++row) {
    const uint8_t* in = &picture.rows[static_cast<size_t>(row) * picture.stride];
    uint8_t* out = &file[start + static_cast<size_t>(row) * stride];
    for (int32_t col = 0; col < picture.width; ++col) {
      // The fourth byte of each pixel keeps the zero from the resize.
      out[4 * col + 0] = in[3 * col + 0];
      out[4 * col + 1] = in[3 * col + 1];
      out[4 * col + 2] = in[3 * col + 2];
    }
  }
  return file;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may fail to reach the file only at the close, so its result counts too. fclose
  // stands first so that the file is closed even after a short write.
  return std::fclose(f) == 0 && whole;
}

}  // namespace bench
