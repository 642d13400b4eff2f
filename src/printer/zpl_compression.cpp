// The data of a ZPL graphic: hexadecimal digits, ACS run lengths of those digits, or Z64
// (the rows deflated by zlib, in base64, with a CRC of the base64 text).
#include <string>

#include "printer/stream_writers.h"

#ifdef DEDOVEZIR_HAVE_ZLIB
#include <zlib.h>

#include <new>
#endif

namespace dedovezir::printer {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr uint64_t kAcsMaxCount = 400;

// The digits of row y.
std::string HexRow(const DotImage& image, uint64_t y) {
  const uint64_t rowBytes = RowBytes(image.width);
  std::string row;
  row.reserve(static_cast<size_t>(2 * rowBytes));
  for (uint64_t i = 0; i < rowBytes; ++i) {
    const uint8_t byte = RowByte(image.first, image.width, y, i);
    row += kHex[byte >> 4];
    row += kHex[byte & 0x0F];
  }
  return row;
}

// A repeat count: 'z' (400) as often as it fits, then g-y for the twenties, G-Y for the rest.
void PutCount(uint64_t count, Stream& out) {
  for (; count >= kAcsMaxCount; count -= kAcsMaxCount) out.push_back('z');
  if (count >= 20) out.push_back(static_cast<uint8_t>('g' + count / 20 - 1));
  if (count % 20 != 0) out.push_back(static_cast<uint8_t>('G' + count % 20 - 1));
}

void PutAcsRow(const std::string& row, Stream& out) {
  for (size_t at = 0; at < row.size();) {
    size_t end = at;
    while (end < row.size() && row[end] == row[at]) ++end;
    const size_t run = end - at;
    if (end == row.size() && (row[at] == '0' || row[at] == 'F')) {
      out.push_back(row[at] == '0' ? ',' : '!');  // the rest of the row white, or black
    } else if (run < 3) {
      out.insert(out.end(), run, static_cast<uint8_t>(row[at]));
    } else {
      PutCount(run, out);
      out.push_back(static_cast<uint8_t>(row[at]));
    }
    at = end;
  }
}

#ifdef DEDOVEZIR_HAVE_ZLIB
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void PutBase64(std::span<const uint8_t> bytes, Stream& out) {
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kBase64[(v >> shift) & 63]);
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t v = uint32_t{bytes[i]} << 16 | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
    out.push_back(kBase64[(v >> 18) & 63]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(two ? kBase64[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
}
#endif

}  // namespace

void AppendHexRows(const DotImage& image, Stream& out) {
  for (uint64_t y = 0; y < image.height; ++y) PutText(out, HexRow(image, y));
}

void AppendAcsRows(const DotImage& image, Stream& out) {
  std::string above;
  for (uint64_t y = 0; y < image.height; ++y) {
    std::string row = HexRow(image, y);
    if (y > 0 && row == above) {
      out.push_back(':');
    } else {
      PutAcsRow(row, out);
    }
    above = std::move(row);
  }
}

uint16_t Crc16(std::span<const uint8_t> bytes) {
  uint32_t crc = 0;
  for (const uint8_t byte : bytes) {
    crc ^= uint32_t{byte} << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
  }
  return static_cast<uint16_t>(crc);
}

uint64_t Z64SizeBound(uint64_t bytes) {
  // zlib's compressBound, in base64, with ":Z64:", ":" and four digits.
  const uint64_t deflated = bytes + (bytes >> 12) + (bytes >> 14) + (bytes >> 25) + 13;
  return 5 + 4 * ((deflated + 2) / 3) + 1 + 4;
}

#ifdef DEDOVEZIR_HAVE_ZLIB

bool HasZ64() { return true; }

void AppendZ64(const DotImage& image, Stream& out) {
  Stream rows;
  rows.reserve(static_cast<size_t>(RowBytes(image.width) * image.height));
  AppendRows(image.first, image.width, 0, image.height, rows);
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  Stream deflated(size);
  const int status = compress2(deflated.data(), &size, rows.data(),
                               static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION);
  if (status != Z_OK) throw std::bad_alloc();  // zlib fails for want of memory only
  deflated.resize(size);
  PutText(out, ":Z64:");
  const size_t start = out.size();
  PutBase64(deflated, out);
  const uint16_t crc = Crc16(std::span<const uint8_t>(out).subspan(start));
  out.push_back(':');
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(crc >> shift) & 0x0F]);
}

#else

bool HasZ64() { return false; }

// Never called: Encode refuses z64 where HasZ64() is false.
void AppendZ64(const DotImage&, Stream&) {}

#endif

}  // namespace dedovezir::printer
