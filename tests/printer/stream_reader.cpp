/*
 * Parses printer streams back into dot planes, independently of the encoder, so that tests can
 * compare the two. ReadStream picks a reader by the format's name and gives it a Cursor over the
 * bytes and the ReadPicture to fill. The readers accept only the exact commands they expect; a
 * deviation throws, and ReadStream turns that into the error text of the result. Planes grow row
 * by row with a set bit for each dot, and every reader records the rows of its bands. CropTo then
 * cuts a picture to the size that was encoded, since many formats round the width or height up.
 */
#include "printer/stream_reader.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

#ifdef DEDOVEZIR_HAVE_ZLIB
#include <zlib.h>
#endif

namespace dedovezir::test {
namespace {

using printer::Format;
using printer::RowBytes;

// A bounded cursor; running past the end throws, which ReadStream turns into an error.
class Cursor {
 public:
  // Keeps a reference, not a copy, so the byte vector must outlive the cursor.
  explicit Cursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ == bytes_.size(); }
  size_t Left() const { return bytes_.size() - at_; }
  uint8_t Byte() {
    if (at_ >= bytes_.size()) throw std::runtime_error("stream ends early");
    return bytes_[at_++];
  }
  uint32_t U16() {
    const uint32_t low = Byte();
    // The low byte is read in its own statement first, because two Byte() calls within one
    // expression could run in either order.
    return low | (uint32_t{Byte()} << 8);
  }
  uint32_t U32() {
    const uint32_t low = U16();
    // Low half first: 09 00 01 00 gives 9 | 1 << 16 = 65545.
    return low | (U16() << 16);
  }
  // Consumes bytes up to and including the first mismatch. That does no harm, as the exception
  // ends the reading.
  void Expect(std::initializer_list<uint8_t> expected, const char* what) {
    for (uint8_t b : expected) {
      if (Byte() != b) throw std::runtime_error(std::string("expected ") + what);
    }
  }
  // Looks ahead without moving; too few bytes left counts as no match, not as an error, so it can
  // be used at the end of a stream.
  bool Peek(std::initializer_list<uint8_t> expected) const {
    if (Left() < expected.size()) return false;
    size_t i = at_;
    for (uint8_t b : expected) {
      if (bytes_[i++] != b) return false;
    }
    return true;
  }
  std::vector<uint8_t> Take(uint64_t count) {
    // Compared in 64 bits before any narrowing or pointer arithmetic, so a huge count from a
    // header fails here.
    if (count > Left()) throw std::runtime_error("data runs past the stream");
    std::vector<uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                             bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += static_cast<size_t>(count);
    return out;
  }
  // Takes `text` when the stream goes on with it.
  bool Skip(std::string_view text) {
    // All or nothing: when the text does not match, the position stays put and the caller can try
    // another form.
    if (Left() < text.size() ||
        std::memcmp(bytes_.data() + at_, text.data(), text.size()) != 0) {
      return false;
    }
    at_ += text.size();
    return true;
  }
  void ExpectText(std::string_view text) {
    if (!Skip(text)) throw std::runtime_error("expected " + std::string(text));
  }
  // Takes the closing character from the stream but leaves it out of the result, so callers go on
  // right behind it. If it never comes, Byte throws at the end.
  std::string Text(char until) {
    std::string out;
    for (char c; (c = static_cast<char>(Byte())) != until;) out += c;
    return out;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  // Never exceeds the size of bytes_, which keeps the subtraction in Left() from wrapping.
  size_t at_ = 0;
};

void SetWidth(ReadPicture& picture, uint32_t width) {
  // The first band sets the width and later ones must repeat it. This works only if a reader calls
  // SetWidth before it pushes the band.
  if (picture.bands.empty()) {
    picture.width = width;
  } else if (picture.width != width) {
    throw std::runtime_error("commands of different widths");
  }
}

void AppendRows(std::vector<uint8_t>& plane, const std::vector<uint8_t>& rows) {
  plane.insert(plane.end(), rows.begin(), rows.end());
}

// ESC/POS framing: ESC @ and ESC a n before the picture; ESC a 0 (after a justification
// other than 0), ESC d n and GS V 65 0 after it.
void ReadEscPosHead(Cursor& in, ReadPicture& out) {
  if (in.Peek({0x1B, 0x40})) {
    in.Take(2);
    out.init = true;
  }
  if (in.Peek({0x1B, 0x61})) {
    in.Take(2);
    out.align = in.Byte();
    if (out.align > 2) throw std::runtime_error("ESC a n with n above 2");
  }
}

// Ends the band loops: without it the first framing command after the picture would be taken for a
// malformed band.
bool AtEscPosTail(const Cursor& in) {
  return in.Peek({0x1B, 0x61}) || in.Peek({0x1B, 0x64}) || in.Peek({0x1D, 0x56});
}

void ReadEscPosTail(Cursor& in, ReadPicture& out) {
  // The reset is required exactly when the head set an alignment other than 0. With alignment 0 a
  // reset is not consumed here and fails below as bytes after the picture.
  if (out.align > 0) in.Expect({0x1B, 0x61, 0x00}, "ESC a 0 after the picture");
  if (in.Peek({0x1B, 0x64})) {
    in.Take(2);
    out.feed = in.Byte();
    if (out.feed == 0) throw std::runtime_error("ESC d 0");
  }
  if (in.Peek({0x1D, 0x56})) {
    in.Expect({0x1D, 0x56, 0x41, 0x00}, "GS V 65 0");
    out.cut = true;
  }
  if (!in.AtEnd()) throw std::runtime_error("bytes after the picture");
}

// Star framing: ESC @ and ESC GS a n before the picture; ESC GS a 0 (after an alignment other
// than 0), ESC a n (feed) and ESC d 2 after it.
void ReadStarHead(Cursor& in, ReadPicture& out) {
  if (in.Peek({0x1B, 0x40})) {
    in.Take(2);
    out.init = true;
  }
  if (in.Peek({0x1B, 0x1D, 0x61})) {
    in.Take(3);
    out.align = in.Byte();
    if (out.align > 2) throw std::runtime_error("ESC GS a n with n above 2");
  }
}

void ReadStarTail(Cursor& in, ReadPicture& out) {
  if (out.align > 0) in.Expect({0x1B, 0x1D, 0x61, 0x00}, "ESC GS a 0 after the picture");
  // The same bytes mean different things in the two families: 1B 61 sets the alignment in ESC/POS
  // but feeds paper here, and 1B 64 feeds there but cuts here. The two tails therefore cannot
  // share code.
  if (in.Peek({0x1B, 0x61})) {
    in.Take(2);
    out.feed = in.Byte();
    if (out.feed == 0) throw std::runtime_error("ESC a 0 feeds nothing");
  }
  if (in.Peek({0x1B, 0x64})) {
    in.Expect({0x1B, 0x64, 0x02}, "ESC d 2");
    out.cut = true;
  }
  if (!in.AtEnd()) throw std::runtime_error("bytes after the picture");
}

void ReadRaster(Cursor& in, ReadPicture& out) {
  ReadEscPosHead(in, out);
  while (!in.AtEnd() && !AtEscPosTail(in)) {
    in.Expect({0x1D, 0x76, 0x30, 0x00}, "GS v 0 m=0");
    const uint32_t x = in.U16();
    const uint32_t y = in.U16();
    // Raster commands state whole bytes, so the width read is a multiple of 8: a picture 9 dots
    // wide comes back as 16.
    SetWidth(out, x * 8);
    AppendRows(out.first, in.Take(uint64_t{x} * y));
    out.bands.push_back(y);
    out.height += y;
  }
  ReadEscPosTail(in, out);
}

// 24-dot strips: n columns of three bytes, top dot in the high bit of the first.
void AppendStrip(const std::vector<uint8_t>& columns, uint32_t n, ReadPicture& out) {
  // Turns column order into row order, appending 24 rows below those already read.
  const uint64_t rowBytes = RowBytes(n);
  const size_t start = out.first.size();
  out.first.resize(start + static_cast<size_t>(24 * rowBytes), 0);
  for (uint32_t r = 0; r < 24; ++r) {
    for (uint32_t x = 0; x < n; ++x) {
      // Row r sits in byte r / 8 of its column, bit r % 8 from the top: row 10 of column x is bit
      // 0x20 of byte 3 * x + 1.
      if (columns[3 * x + r / 8] & (0x80 >> (r % 8))) {
        out.first[start + r * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  // A strip always counts 24 rows, also when the picture ends inside it; CropTo removes the rest.
  out.bands.push_back(24);
  out.height += 24;
}

void ReadColumns(Cursor& in, ReadPicture& out, bool star) {
  if (star) {
    ReadStarHead(in, out);
  } else {
    ReadEscPosHead(in, out);
  }
  if (star) {
    in.Expect({0x1B, 0x30}, "ESC 0");
  } else {
    in.Expect({0x1B, 0x33, 0x18}, "ESC 3 24");
  }
  for (;;) {
    // The command that restores the line spacing marks the end of the strips. A stream cut short
    // matches neither it nor a strip, so Expect throws and the loop cannot run on.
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
    ReadStarTail(in, out);
  } else {
    in.Expect({0x1B, 0x32}, "ESC 2");
    ReadEscPosTail(in, out);
  }
}

// GS ( L pL pH or GS 8 L p1..p4: the parameter count. A count that fits 16 bits must use the
// short form.
uint64_t ReadCommandCount(Cursor& in) {
  in.Expect({0x1D}, "GS");
  const uint8_t form = in.Byte();
  in.Expect({0x4C}, "L");
  // The short form carries 16 bits and the long one 32. The long form is accepted only from 65536
  // up, so each count has one valid encoding.
  if (form == 0x28) return in.U16();
  if (form != 0x38) throw std::runtime_error("expected GS ( L or GS 8 L");
  const uint32_t count = in.U32();
  if (count <= 65535) throw std::runtime_error("GS 8 L with a 16-bit count");
  return count;
}

std::vector<uint8_t>& PlaneFor(ReadPicture& out, uint8_t color) {
  // Notes the code before choosing the plane: ReadStream later looks for 50 in this list to decide
  // whether the second plane is kept.
  out.colors.push_back(color);
  if (color == 49) return out.first;
  if (color == 50) return out.second;
  throw std::runtime_error("colour code not 49 or 50");
}

// Pads the planes of one band to the same rows: a band stores only the planes with dots.
void EvenUp(ReadPicture& out, size_t before, uint64_t bandBytes) {
  for (std::vector<uint8_t>* plane : {&out.first, &out.second}) {
    // Both planes have `before` bytes when a band starts. One that has not grown gets blank rows,
    // so row y stays at the same offset in both; for a 9 x 3 band with only the second colour, the
    // first grows by 6 zero bytes.
    if (plane->size() == before) plane->resize(before + static_cast<size_t>(bandBytes), 0);
    // A colour sent twice has grown by two bands' worth of bytes and is caught here.
    if (plane->size() != before + bandBytes) throw std::runtime_error("a colour stored twice");
  }
}

void ReadGraphics(Cursor& in, ReadPicture& out) {
  ReadEscPosHead(in, out);
  while (!in.AtEnd() && !AtEscPosTail(in)) {
    // The size of the first plane stands for both, because EvenUp leaves them equally long after
    // every band.
    const size_t before = out.first.size();
    uint32_t bandRows = 0;
    int planes = 0;
    for (;;) {
      // Store and print commands share their first bytes, so the whole print command is compared
      // before the next command is read as a plane.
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
      // The 10 are the five bytes just expected, the colour code and two 16-bit measures.
      if (count != 10 + k) throw std::runtime_error("function 112 count is not 10 + k");
      // SetWidth does not compare planes within the first band, as no band has been recorded yet,
      // so the size is checked here from the second plane on.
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
  ReadEscPosTail(in, out);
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
  // Here the 10 are three function bytes, two of key, the plane count b and two 16-bit measures;
  // each plane then adds its colour code and k bytes. With k = 4 and two planes that makes 20.
  if (count != 10 + b * (1 + k)) throw std::runtime_error("function 67 count is not 10 + b(1+k)");
  SetWidth(out, x);
  for (int p = 0; p < b; ++p) {
    std::vector<uint8_t>& plane = PlaneFor(out, in.Byte());
    AppendRows(plane, in.Take(k));
  }
  out.bands.push_back(y);
  out.height = y;
  // The one definition starts from empty planes, so the size before it is 0.
  EvenUp(out, 0, k);
  if (!in.AtEnd()) throw std::runtime_error("bytes after the definition");
}

uint64_t ReadNumber(Cursor& in, char until) {
  const std::string text = in.Text(until);
  // Checked before stoull, which would accept leading blanks and a sign. A number too large for 64
  // bits makes stoull throw, and ReadStream reports that too.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("expected a number");
  }
  return std::stoull(text);
}

int HexDigit(char c) {
  const char* digits = "0123456789ABCDEF";
  const char* at = std::strchr(digits, c);
  // strchr also finds the closing zero of the digit string, so a zero byte has to be refused
  // separately.
  if (c == '\0' || at == nullptr) throw std::runtime_error("not upper-case hexadecimal");
  return static_cast<int>(at - digits);
}

void AppendHex(const std::string& digits, std::vector<uint8_t>& plane) {
  // Two digits make a byte, high half first: '8', '0' gives 0x80. Both callers pass an even number
  // of digits.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    plane.push_back(static_cast<uint8_t>(HexDigit(digits[i]) << 4 | HexDigit(digits[i + 1])));
  }
}

// ACS: a repeat count (G-Y 1-19, g-z 20-400 in twenties) before a digit; ',' the rest of the
// row 0, '!' the rest F, ':' the row above again. No run goes past its row.
void ReadAcs(Cursor& in, uint64_t total, uint64_t rowBytes, std::vector<uint8_t>& plane) {
  std::string above;
  // The division relies on ReadZpl having refused a row length of 0 and a total that is not a
  // whole number of rows. Plain hexadecimal is read here too, as rows without any counts.
  for (uint64_t y = 0; y < total / rowBytes; ++y) {
    std::string row;
    uint64_t count = 0;
    // A row ends once it has two digits for each byte; there is no end mark, so the next character
    // already belongs to the next row.
    while (row.size() < 2 * rowBytes) {
      const char c = static_cast<char>(in.Byte());
      if (c >= 'G' && c <= 'Y') {
        count += static_cast<uint64_t>(c - 'G' + 1);
      } else if (c >= 'g' && c <= 'z') {
        // Counts add up until a digit uses them: 'g' is 20 and 'H' is 2, so "gH0" stands for 22
        // zeros.
        count += 20 * static_cast<uint64_t>(c - 'g' + 1);
      } else if (c == ',' || c == '!') {
        if (count != 0) throw std::runtime_error("a count before , or !");
        row.resize(2 * rowBytes, c == ',' ? '0' : 'F');
      } else if (c == ':') {
        if (y == 0 || !row.empty() || count != 0) throw std::runtime_error(": not at a row's start");
        row = above;
      } else {
        // Called only to reject characters that are not digits; the value is not needed until
        // AppendHex.
        HexDigit(c);
        const uint64_t run = count == 0 ? 1 : count;
        if (row.size() + run > 2 * rowBytes) throw std::runtime_error("a run past its row");
        row.append(static_cast<size_t>(run), c);
        count = 0;
      }
    }
    AppendHex(row, plane);
    above = row;
  }
}

// The reader's own CRC-16 (polynomial 0x1021, start 0), bit by bit.
uint16_t Crc(const std::string& text) {
  uint16_t crc = 0;
  for (const char c : text) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool in = ((static_cast<uint8_t>(c) >> bit) & 1) != 0;
      const bool top = (crc & 0x8000) != 0;
      crc = static_cast<uint16_t>(crc << 1);
      // Comparing the incoming bit with the one shifted out means no zero bits need to be appended
      // to the text. From 0, leading zero bits change nothing and the first 1 bit gives 0x1021.
      if (in != top) crc ^= 0x1021;
    }
  }
  return crc;
}

std::vector<uint8_t> FromBase64(const std::string& text) {
  const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) throw std::runtime_error("base64 not in groups of four");
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t v = 0;
    int pad = 0;
    for (size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      size_t at = alphabet.find(c);
      // Padding is allowed only as the third or fourth character of the last group. It adds zero
      // bits, and any other character after it is refused below.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++pad;
        at = 0;
      } else if (at == std::string::npos || pad > 0) {
        throw std::runtime_error("not base64");
      }
      v = v << 6 | static_cast<uint32_t>(at);
    }
    // Four characters give 24 bits, less one byte for each '='. "QQ==" is 16, 16, 0, 0, so v is
    // 0x410000 and only 0x41 is written.
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

// :Z64: base64 of a zlib stream : four upper-case hexadecimal digits of its CRC.
void ReadZ64(Cursor& in, uint64_t total, std::vector<uint8_t>& plane) {
  in.ExpectText(":Z64:");
  const std::string text = in.Text(':');
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) crc = crc << 4 | static_cast<uint32_t>(HexDigit(static_cast<char>(in.Byte())));
  // The CRC covers the base64 characters as sent, not the bytes they decode to, so it is checked
  // before decoding.
  if (crc != Crc(text)) throw std::runtime_error("the Z64 CRC is not that of its base64 text");
  const std::vector<uint8_t> deflated = FromBase64(text);
#ifdef DEDOVEZIR_HAVE_ZLIB
  // One spare byte shows data that is too long: total + 1 bytes inflate but leave size unequal to
  // total, and anything longer makes uncompress fail.
  std::vector<uint8_t> rows(static_cast<size_t>(total) + 1);
  uLongf size = static_cast<uLongf>(rows.size());
  if (uncompress(rows.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())) != Z_OK ||
      size != total) {
    throw std::runtime_error("the Z64 data does not inflate to the graphic's bytes");
  }
  // Drops the spare byte, so exactly `total` bytes of rows are appended.
  rows.resize(size);
  AppendRows(plane, rows);
#else
  (void)total;
  (void)plane;
  throw std::runtime_error("no zlib to inflate Z64 data");
#endif
}

// The graphic's data, `total` bytes of rows: hexadecimal, ACS or Z64.
void ReadGraphicData(Cursor& in, uint64_t total, uint64_t rowBytes, std::vector<uint8_t>& plane) {
  // The two forms cannot be confused: in ACS a ':' repeats the row above, so it cannot open the
  // data.
  if (in.Peek({':', 'Z', '6', '4', ':'})) {
    ReadZ64(in, total, plane);
    return;
  }
  ReadAcs(in, total, rowBytes, plane);
}

void ReadZpl(Cursor& in, ReadPicture& out) {
  uint64_t total = 0;
  uint64_t rowBytes = 0;
  bool label = false;
  if (in.Skip("~DG")) {
    out.graphicName = in.Text(',');
    total = ReadNumber(in, ',');
    rowBytes = ReadNumber(in, ',');
  } else {
    label = in.Skip("^XA");
    out.fragment = !label;
    if (label && in.Skip("^PW")) {
      // Reading up to '^' also consumes it, which is why the texts expected next are "LL" and "FO"
      // without their caret.
      out.labelWidth = static_cast<uint32_t>(ReadNumber(in, '^'));
      in.ExpectText("LL");
      out.labelLength = static_cast<uint32_t>(ReadNumber(in, '^'));
      in.ExpectText("FO");
    } else if (label) {
      in.ExpectText("^FO");
    }
    if (label) {
      out.x = static_cast<uint32_t>(ReadNumber(in, ','));
      in.ExpectText("0");
    }
    in.ExpectText("^GFA,");
    total = ReadNumber(in, ',');
    const uint64_t field = ReadNumber(in, ',');
    rowBytes = ReadNumber(in, ',');
    // A ^GF command states its byte count twice, and both must be the same.
    if (total != field) throw std::runtime_error("^GF counts do not agree");
  }
  // The test for 0 comes first, so the remainder is never taken with a zero divisor.
  if (rowBytes == 0 || total % rowBytes != 0) throw std::runtime_error("graphic counts do not agree");
  ReadGraphicData(in, total, rowBytes, out.first);
  // Only the ^GF form is closed by a field end; a stored ~DG graphic ends with its data.
  if (out.graphicName.empty()) in.ExpectText(label ? "^FS^XZ" : "^FS");
  if (!in.AtEnd()) throw std::runtime_error("bytes after the graphic");
  out.width = static_cast<uint32_t>(rowBytes * 8);
  out.height = static_cast<uint32_t>(total / rowBytes);
  out.bands.push_back(out.height);
}

// Rows in which a 0 bit prints: flipped back, every padding bit checked to print nothing.
void AppendFlipped(const std::vector<uint8_t>& rows, uint64_t rowBytes, uint32_t width,
                   std::vector<uint8_t>& plane) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(~rows[i]);
    // Looks at the last byte of each row after flipping. For width 9 the mask is 0xFF >> 1 = 0x7F,
    // so the stream must hold 1 in all seven padding bits.
    if (i % rowBytes == rowBytes - 1 && width % 8 != 0 &&
        (byte & (0xFF >> (width % 8))) != 0) {
      throw std::runtime_error("a padding bit prints");
    }
    plane.push_back(byte);
  }
}

// SIZE w mm,h mm / GAP 3 mm,0 mm / CLS / BITMAP 0,0,bytes,rows,0,data / PRINT 1, each line
// ended by CR LF; a fragment is the BITMAP line alone.
void ReadTspl(Cursor& in, ReadPicture& out, uint32_t width) {
  const bool label = in.Skip("SIZE ");
  out.fragment = !label;
  if (label) {
    // SIZE w mm,h mm in tenths: kept as tenths of a millimetre.
    const auto tenths = [&](char until) {
      const std::string text = in.Text(until);
      const size_t point = text.find('.');
      // Exactly one digit must follow the point: in "12.5 mm" the text from two past the point is
      // " mm", and the result is 12 * 10 + 5 = 125.
      if (point == std::string::npos || text.substr(point + 2) != " mm") {
        throw std::runtime_error("SIZE not in tenths of mm");
      }
      return static_cast<uint32_t>(std::stoul(text.substr(0, point)) * 10 +
                                   std::stoul(text.substr(point + 1, 1)));
    };
    out.sizeTenthsWidth = tenths(',');
    out.sizeTenthsHeight = tenths('\r');
    // Starts with the line feed because the height was read up to and including the carriage
    // return.
    in.ExpectText("\nGAP 3 mm,0 mm\r\nCLS\r\n");
  }
  in.ExpectText("BITMAP ");
  out.x = static_cast<uint32_t>(ReadNumber(in, ','));
  in.ExpectText("0,");
  const uint64_t rowBytes = ReadNumber(in, ',');
  const uint64_t rows = ReadNumber(in, ',');
  in.ExpectText("0,");
  // The data is raw bytes that may look like line ends or commands, so its length comes only from
  // the two counts in the header.
  AppendFlipped(in.Take(rowBytes * rows), rowBytes, width, out.first);
  in.ExpectText(label ? "\r\nPRINT 1\r\n" : "\r\n");
  if (!in.AtEnd()) throw std::runtime_error("bytes after the label");
  out.width = static_cast<uint32_t>(rowBytes * 8);
  out.height = static_cast<uint32_t>(rows);
  out.bands.push_back(out.height);
}

// N / q width / GW0,0,bytes,rows,data / P1, each line ended by LF; a fragment is GW alone.
void ReadEpl2(Cursor& in, ReadPicture& out, uint32_t width) {
  // Both lines are matched at once: a stream that does not open with them is read as a fragment
  // and must start with GW.
  const bool label = in.Skip("N\nq");
  out.fragment = !label;
  if (label) out.labelWidth = static_cast<uint32_t>(ReadNumber(in, '\n'));
  in.ExpectText("GW");
  out.x = static_cast<uint32_t>(ReadNumber(in, ','));
  in.ExpectText("0,");
  const uint64_t rowBytes = ReadNumber(in, ',');
  const uint64_t rows = ReadNumber(in, ',');
  AppendFlipped(in.Take(rowBytes * rows), rowBytes, width, out.first);
  in.ExpectText(label ? "\nP1\n" : "\n");
  if (!in.AtEnd()) throw std::runtime_error("bytes after the label");
  out.width = static_cast<uint32_t>(rowBytes * 8);
  out.height = static_cast<uint32_t>(rows);
  out.bands.push_back(out.height);
}

// ! 0 dpi dpi rows 1 / EG or CG bytes rows 0 0 data / PRINT, each line ended by CR LF; a
// fragment is the graphic line alone.
void ReadCpcl(Cursor& in, ReadPicture& out) {
  const bool label = in.Skip("! 0 ");
  out.fragment = !label;
  uint64_t labelRows = 0;
  if (label) {
    const uint64_t dpi = ReadNumber(in, ' ');
    if (ReadNumber(in, ' ') != dpi) throw std::runtime_error("two resolutions");
    labelRows = ReadNumber(in, ' ');
    in.ExpectText("1\r\n");
  }
  // The command name decides the form of the data: EG carries two hexadecimal digits for each
  // byte, CG the bytes themselves.
  const bool hex = in.Skip("EG ");
  if (!hex) in.ExpectText("CG ");
  const uint64_t rowBytes = ReadNumber(in, ' ');
  const uint64_t rows = ReadNumber(in, ' ');
  out.x = static_cast<uint32_t>(ReadNumber(in, ' '));
  in.ExpectText("0 ");
  // A label may be taller than its graphic, but a shorter one would cut the graphic off.
  if (label && labelRows < rows) throw std::runtime_error("the label is shorter than the graphic");
  out.cpclHeight = static_cast<uint32_t>(labelRows);
  if (hex) {
    std::string digits;
    for (uint64_t i = 0; i < 2 * rowBytes * rows; ++i) digits += static_cast<char>(in.Byte());
    AppendHex(digits, out.first);
  } else {
    AppendRows(out.first, in.Take(rowBytes * rows));
  }
  in.ExpectText(label ? "\r\nPRINT\r\n" : "\r\n");
  if (!in.AtEnd()) throw std::runtime_error("bytes after the label");
  out.width = static_cast<uint32_t>(rowBytes * 8);
  out.height = static_cast<uint32_t>(rows);
  out.bands.push_back(out.height);
}

// ESC * r A, then b nL nH + row for every dot row, then ESC * r B.
void ReadStarRaster(Cursor& in, ReadPicture& out) {
  in.Expect({0x1B, 0x2A, 0x72, 0x41}, "ESC * r A");
  // Every dot row is a command of its own and is recorded as a band of one row, so three rows read
  // as 1, 1, 1.
  while (!in.Peek({0x1B, 0x2A, 0x72, 0x42})) {
    in.Expect({0x62}, "b");
    const uint32_t n = in.U16();
    SetWidth(out, n * 8);
    AppendRows(out.first, in.Take(n));
    out.bands.push_back(1);
    out.height += 1;
  }
  in.Take(4);
  if (!in.AtEnd()) throw std::runtime_error("bytes after ESC * r B");
}

}  // namespace

ReadPicture ReadStream(Format format, const std::vector<uint8_t>& bytes, uint32_t width) {
  ReadPicture out;
  // The cursor refers to the caller's bytes and lives only for this call; what the readers keep is
  // copied into the result.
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
    } else if (name == "star-raster") {
      ReadStarRaster(in, out);
    } else if (name == "tspl") {
      ReadTspl(in, out, width);
    } else if (name == "epl2") {
      ReadEpl2(in, out, width);
    } else if (name == "cpcl") {
      ReadCpcl(in, out);
    } else {
      throw std::runtime_error("no reader for " + std::string(name));
    }
  } catch (const std::exception& e) {
    // Nothing is thrown to the caller. The picture may be half filled at this point, so a test has
    // to look at the error before it compares planes.
    out.error = e.what();
  }
  if (out.error.empty() && out.height == 0) out.error = "no picture in the stream";
  bool secondNamed = false;
  for (uint8_t color : out.colors) secondNamed = secondNamed || color == 50;
  // EvenUp pads the second plane even for one-colour streams. If no command named colour 50, those
  // blank rows were not in the stream and are dropped.
  if (!secondNamed) out.second.clear();
  return out;
}

ReadPicture CropTo(const ReadPicture& read, uint32_t width, uint32_t height) {
  ReadPicture out = read;
  // An earlier reading error is passed on unchanged, so callers can check once after cropping.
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
    // Replaces the copied rows with blank ones of the new size. A plane that was not stored has
    // been skipped above and stays empty.
    to->assign(static_cast<size_t>(toBytes * height), 0);
    for (uint64_t y = 0; y < read.height; ++y) {
      for (uint64_t x = 0; x < read.width; ++x) {
        if (((*from)[y * fromBytes + x / 8] & (0x80 >> (x % 8))) == 0) continue;
        // The loops cover the whole picture read, not just the wanted part, so a dot in the excess
        // is found: for width 9 read as 16, columns 9 to 15 must be blank.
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
