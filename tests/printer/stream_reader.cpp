#include "printer/stream_reader.h"

#include <cstring>
#include <stdexcept>

namespace dedovezir::test {
namespace {

using printer::Format;
using printer::RowBytes;

// A bounded cursor; running past the end throws, which ReadStream turns into an error.
class Cursor {
 public:
  explicit Cursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ == bytes_.size(); }
  size_t Left() const { return bytes_.size() - at_; }
  uint8_t Byte() {
    if (at_ >= bytes_.size()) throw std::runtime_error("stream ends early");
    return bytes_[at_++];
  }
  uint32_t U16() {
    const uint32_t low = Byte();
    return low | (uint32_t{Byte()} << 8);
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | (U16() << 16);
  }
  void Expect(std::initializer_list<uint8_t> expected, const char* what) {
    for (uint8_t b : expected) {
      if (Byte() != b) throw std::runtime_error(std::string("expected ") + what);
    }
  }
  bool Peek(std::initializer_list<uint8_t> expected) const {
    if (Left() < expected.size()) return false;
    size_t i = at_;
    for (uint8_t b : expected) {
      if (bytes_[i++] != b) return false;
    }
    return true;
  }
  std::vector<uint8_t> Take(uint64_t count) {
    if (count > Left()) throw std::runtime_error("data runs past the stream");
    std::vector<uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                             bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += static_cast<size_t>(count);
    return out;
  }
  std::string Text(char until) {
    std::string out;
    for (char c; (c = static_cast<char>(Byte())) != until;) out += c;
    return out;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

void SetWidth(ReadPicture& picture, uint32_t width) {
  if (picture.bands.empty()) {
    picture.width = width;
  } else if (picture.width != width) {
    throw std::runtime_error("commands of different widths");
  }
}

void AppendRows(std::vector<uint8_t>& plane, const std::vector<uint8_t>& rows) {
  plane.insert(plane.end(), rows.begin(), rows.end());
}

void ReadRaster(Cursor& in, ReadPicture& out) {
  while (!in.AtEnd()) {
    in.Expect({0x1D, 0x76, 0x30, 0x00}, "GS v 0 m=0");
    const uint32_t x = in.U16();
    const uint32_t y = in.U16();
    SetWidth(out, x * 8);
    AppendRows(out.first, in.Take(uint64_t{x} * y));
    out.bands.push_back(y);
    out.height += y;
  }
}

// 24-dot strips: n columns of three bytes, top dot in the high bit of the first.
void AppendStrip(const std::vector<uint8_t>& columns, uint32_t n, ReadPicture& out) {
  const uint64_t rowBytes = RowBytes(n);
  const size_t start = out.first.size();
  out.first.resize(start + static_cast<size_t>(24 * rowBytes), 0);
  for (uint32_t r = 0; r < 24; ++r) {
    for (uint32_t x = 0; x < n; ++x) {
      if (columns[3 * x + r / 8] & (0x80 >> (r % 8))) {
        out.first[start + r * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  out.bands.push_back(24);
  out.height += 24;
}

void ReadColumns(Cursor& in, ReadPicture& out, bool star) {
  if (star) {
    in.Expect({0x1B, 0x30}, "ESC 0");
  } else {
    in.Expect({0x1B, 0x33, 0x18}, "ESC 3 24");
  }
  for (;;) {
    if (star ? in.Peek({0x1B, 0x7A, 0x01}) : in.Peek({0x1B, 0x32})) break;
    if (star) {
      in.Expect({0x1B, 0x58}, "ESC X");
    } else {
      in.Expect({0x1B, 0x2A, 0x21}, "ESC * 33");
    }
    const uint32_t n = in.U16();
    SetWidth(out, n);
    AppendStrip(in.Take(3 * uint64_t{n}), n, out);
    if (star) {
      in.Expect({0x0A, 0x0D}, "LF CR");
    } else {
      in.Expect({0x0A}, "LF");
    }
  }
  if (star) {
    in.Expect({0x1B, 0x7A, 0x01}, "ESC z 1");
  } else {
    in.Expect({0x1B, 0x32}, "ESC 2");
  }
  if (!in.AtEnd()) throw std::runtime_error("bytes after the last strip");
}

// GS ( L pL pH or GS 8 L p1..p4: the parameter count. A count that fits 16 bits must use the
// short form.
uint64_t ReadCommandCount(Cursor& in) {
  in.Expect({0x1D}, "GS");
  const uint8_t form = in.Byte();
  in.Expect({0x4C}, "L");
  if (form == 0x28) return in.U16();
  if (form != 0x38) throw std::runtime_error("expected GS ( L or GS 8 L");
  const uint32_t count = in.U32();
  if (count <= 65535) throw std::runtime_error("GS 8 L with a 16-bit count");
  return count;
}

std::vector<uint8_t>& PlaneFor(ReadPicture& out, uint8_t color) {
  out.colors.push_back(color);
  if (color == 49) return out.first;
  if (color == 50) return out.second;
  throw std::runtime_error("colour code not 49 or 50");
}

// Pads the planes of one band to the same rows: a band stores only the planes with dots.
void EvenUp(ReadPicture& out, size_t before, uint64_t bandBytes) {
  for (std::vector<uint8_t>* plane : {&out.first, &out.second}) {
    if (plane->size() == before) plane->resize(before + static_cast<size_t>(bandBytes), 0);
    if (plane->size() != before + bandBytes) throw std::runtime_error("a colour stored twice");
  }
}

void ReadGraphics(Cursor& in, ReadPicture& out) {
  while (!in.AtEnd()) {
    const size_t before = out.first.size();
    uint32_t bandRows = 0;
    int planes = 0;
    for (;;) {
      if (in.Peek({0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32})) {
        in.Take(7);
        break;
      }
      const uint64_t count = ReadCommandCount(in);
      in.Expect({0x30, 0x70, 0x30, 0x01, 0x01}, "function 112, a=48, bx=by=1");
      const uint8_t color = in.Byte();
      const uint32_t x = in.U16();
      const uint32_t y = in.U16();
      const uint64_t k = RowBytes(x) * y;
      if (count != 10 + k) throw std::runtime_error("function 112 count is not 10 + k");
      if (planes++ > 0 && (y != bandRows || x != out.width)) {
        throw std::runtime_error("planes of one band differ in size");
      }
      SetWidth(out, x);
      bandRows = y;
      AppendRows(PlaneFor(out, color), in.Take(k));
    }
    if (planes == 0) throw std::runtime_error("a print command without a plane");
    out.bands.push_back(bandRows);
    out.height += bandRows;
    EvenUp(out, before, RowBytes(out.width) * bandRows);
  }
}

void ReadNv(Cursor& in, ReadPicture& out) {
  const uint64_t count = ReadCommandCount(in);
  in.Expect({0x30, 0x43, 0x30}, "function 67");
  in.Take(2);  // key code, checked by the tests that choose it
  const uint8_t b = in.Byte();
  if (b != 1 && b != 2) throw std::runtime_error("b is not 1 or 2");
  const uint32_t x = in.U16();
  const uint32_t y = in.U16();
  const uint64_t k = RowBytes(x) * y;
  if (count != 10 + b * (1 + k)) throw std::runtime_error("function 67 count is not 10 + b(1+k)");
  SetWidth(out, x);
  for (int p = 0; p < b; ++p) {
    std::vector<uint8_t>& plane = PlaneFor(out, in.Byte());
    AppendRows(plane, in.Take(k));
  }
  out.bands.push_back(y);
  out.height = y;
  EvenUp(out, 0, k);
  if (!in.AtEnd()) throw std::runtime_error("bytes after the definition");
}

uint64_t ReadNumber(Cursor& in, char until) {
  const std::string text = in.Text(until);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("expected a number");
  }
  return std::stoull(text);
}

void ReadZpl(Cursor& in, ReadPicture& out) {
  const std::string head = "^XA^FO0,0^GFA,";
  for (char c : head) in.Expect({static_cast<uint8_t>(c)}, "^XA^FO0,0^GFA,");
  const uint64_t total = ReadNumber(in, ',');
  const uint64_t field = ReadNumber(in, ',');
  const uint64_t rowBytes = ReadNumber(in, ',');
  if (total != field || rowBytes == 0 || total % rowBytes != 0) {
    throw std::runtime_error("^GF counts do not agree");
  }
  for (uint64_t i = 0; i < total; ++i) {
    uint8_t byte = 0;
    for (int half = 0; half < 2; ++half) {
      const char c = static_cast<char>(in.Byte());
      const char* digits = "0123456789ABCDEF";
      const char* at = std::strchr(digits, c);
      if (c == '\0' || at == nullptr) throw std::runtime_error("not upper-case hexadecimal");
      byte = static_cast<uint8_t>(byte << 4 | (at - digits));
    }
    out.first.push_back(byte);
  }
  for (char c : std::string("^FS^XZ")) in.Expect({static_cast<uint8_t>(c)}, "^FS^XZ");
  if (!in.AtEnd()) throw std::runtime_error("bytes after ^XZ");
  out.width = static_cast<uint32_t>(rowBytes * 8);
  out.height = static_cast<uint32_t>(total / rowBytes);
  out.bands.push_back(out.height);
}

}  // namespace

ReadPicture ReadStream(Format format, const std::vector<uint8_t>& bytes) {
  ReadPicture out;
  Cursor in(bytes);
  try {
    const std::string_view name = format->name;
    if (name == "escpos-raster") {
      ReadRaster(in, out);
    } else if (name == "escpos-column") {
      ReadColumns(in, out, false);
    } else if (name == "star-line") {
      ReadColumns(in, out, true);
    } else if (name == "escpos-graphics") {
      ReadGraphics(in, out);
    } else if (name == "escpos-nv") {
      ReadNv(in, out);
    } else if (name == "zpl") {
      ReadZpl(in, out);
    } else {
      throw std::runtime_error("no reader for " + std::string(name));
    }
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  if (out.error.empty() && out.height == 0) out.error = "no picture in the stream";
  bool secondNamed = false;
  for (uint8_t color : out.colors) secondNamed = secondNamed || color == 50;
  if (!secondNamed) out.second.clear();
  return out;
}

ReadPicture CropTo(const ReadPicture& read, uint32_t width, uint32_t height) {
  ReadPicture out = read;
  if (!read.error.empty()) return out;
  if (width > read.width || height > read.height) {
    out.error = "the stream is smaller than the picture";
    return out;
  }
  const uint64_t fromBytes = RowBytes(read.width);
  const uint64_t toBytes = RowBytes(width);
  out.width = width;
  out.height = height;
  for (auto [from, to] : {std::pair{&read.first, &out.first}, std::pair{&read.second, &out.second}}) {
    if (from->empty()) continue;
    to->assign(static_cast<size_t>(toBytes * height), 0);
    for (uint64_t y = 0; y < read.height; ++y) {
      for (uint64_t x = 0; x < read.width; ++x) {
        if (((*from)[y * fromBytes + x / 8] & (0x80 >> (x % 8))) == 0) continue;
        if (x >= width || y >= height) {
          out.error = "a dot outside the picture";
          return out;
        }
        (*to)[y * toBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return out;
}

}  // namespace dedovezir::test
