// The framing around a logo: the receipt languages' initialise, alignment, feed and cut
// commands (exact bytes, and the picture read back between them), the white dots that align
// a logo in the Star languages, the position fields and label sizes of the label languages,
// the refusals of framing a format cannot do, and the commands that delete stored logos.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "printer/printer_encoder.h"
#include "printer/stream_reader.h"

namespace dedovezir::test {
namespace {

using printer::Align;
using printer::DotPlanes;
using printer::Encode;
using printer::EncodeOptions;
using printer::RowBytes;
using Bytes = std::vector<uint8_t>;

// The same seed gives the same picture in each run, so a failure can be repeated. Only the first
// colour plane is filled; the second stays empty. At a width that is no multiple of 8 the unused
// bits at the end of a row are random too: 45 dots take 6 bytes, which leaves 3 such bits a row
// that a writer must not print.
DotPlanes RandomPicture(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  DotPlanes picture{width, height, {}, {}};
  picture.first.resize(static_cast<size_t>(RowBytes(width) * height));
  for (uint8_t& byte : picture.first) byte = static_cast<uint8_t>(random());
  return picture;
}

// The highest bit of a byte is its leftmost dot: x = 9 is byte 1 of the row, mask 0x40. There is
// no range check, so callers keep x and y inside the plane.
bool Dot(const std::vector<uint8_t>& plane, uint32_t width, uint32_t x, uint32_t y) {
  return (plane[y * RowBytes(width) + x / 8] & (0x80 >> (x % 8))) != 0;
}

// Whether `read` holds `picture` with its left edge at `margin` dots and nothing else.
void ExpectPlacedAt(const ReadPicture& read, const DotPlanes& picture, uint32_t margin) {
  // A fatal failure leaves only this helper, not the test that called it, so the caller goes on
  // with its next step or case.
  ASSERT_EQ(read.error, "");
  // The loops below run over what was read, so without these two size checks a picture cut off at
  // the right or the bottom would pass.
  ASSERT_GE(read.width, margin + picture.width);
  ASSERT_GE(read.height, picture.height);
  for (uint32_t y = 0; y < read.height; ++y) {
    for (uint32_t x = 0; x < read.width; ++x) {
      // The comparison with margin comes first because the coordinates are unsigned: for x <
      // margin, x - margin would wrap to a huge value. The && on the next line keeps Dot from
      // being called for such an x.
      const bool inside = x >= margin && x < margin + picture.width && y < picture.height;
      const bool expected = inside && Dot(picture.first, picture.width, x - margin, y);
      // Fatal, so that a shifted picture reports its first wrong dot and not thousands of them.
      ASSERT_EQ(Dot(read.first, read.width, x, y), expected) << x << "," << y;
    }
  }
}

// Starts from the defaults of EncodeOptions and lets `set` write the fields directly. No option
// text is parsed on the way, so a test can hand Encode values such as a feed of 256.
EncodeOptions With(const char* format, const std::function<void(EncodeOptions&)>& set) {
  EncodeOptions options{printer::FindFormat(format)};
  set(options);
  return options;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Each framing option writes its command, and only it, around the stream the format writes
// without framing; the reader finds the same picture between them.
TEST(PrinterFraming, ReceiptCommandsAroundTheUnframedStream) {
  // `head` and `tail` are the exact bytes expected before and after the unframed stream; an empty
  // one means that nothing may be added on that side.
  struct Case {
    const char* name;
    EncodeOptions options;
    Bytes head;
    Bytes tail;
  };
  // The cut is kept apart because two cases end in it, one of them after other commands.
  const Bytes kEscPosInit = {0x1B, 0x40}, kEscPosCut = {0x1D, 0x56, 0x41, 0x00};
  const Case cases[] = {
      {"no framing", With("escpos-raster", [](EncodeOptions&) {}), {}, {}},
      {"init", With("escpos-raster", [](EncodeOptions& o) { o.init = true; }), kEscPosInit, {}},
      {"left", With("escpos-raster", [](EncodeOptions& o) { o.align = Align::kLeft; }),
       {0x1B, 0x61, 0x00}, {}},
      {"center", With("escpos-column", [](EncodeOptions& o) { o.align = Align::kCenter; }),
       {0x1B, 0x61, 0x01}, {0x1B, 0x61, 0x00}},
      {"right", With("escpos-graphics", [](EncodeOptions& o) { o.align = Align::kRight; }),
       {0x1B, 0x61, 0x02}, {0x1B, 0x61, 0x00}},
      {"feed", With("escpos-raster", [](EncodeOptions& o) { o.feed = 255; }), {}, {0x1B, 0x64, 0xFF}},
      {"cut", With("escpos-graphics", [](EncodeOptions& o) { o.cut = true; }), {}, kEscPosCut},
      {"all", With("escpos-raster", [](EncodeOptions& o) {
         // With everything on, the order matters. Initialising resets the printer's settings, so
         // it has to precede the alignment or it would undo it. After the picture the alignment
         // goes back to left, then come the feed of 3 and last the cut, so the paper moves before
         // it is cut. The paper width adds no bytes here; the printer's own command does the
         // centring.
         o.init = true;
         o.align = Align::kCenter;
         o.feed = 3;
         o.cut = true;
         o.paperWidth = 576;
       }),
       {0x1B, 0x40, 0x1B, 0x61, 0x01}, Concat({{0x1B, 0x61, 0x00, 0x1B, 0x64, 0x03}, kEscPosCut})},
      {"star init", With("star-line", [](EncodeOptions& o) { o.init = true; }), {0x1B, 0x40}, {}},
      {"star feed and cut", With("star-line", [](EncodeOptions& o) {
         // The Star bytes overlap with the ESC/POS ones but mean other things: 1B 61 feeds here
         // and aligns there, 1B 64 cuts here and feeds there. A command table shared by both
         // families would therefore be wrong.
         o.feed = 4;
         o.cut = true;
       }),
       {}, {0x1B, 0x61, 0x04, 0x1B, 0x64, 0x02}},
      {"star right", With("star-line", [](EncodeOptions& o) { o.align = Align::kRight; }),
       {0x1B, 0x1D, 0x61, 0x02}, {0x1B, 0x1D, 0x61, 0x00}},
  };
  // Neither 45 nor 50 is a multiple of 8, so the picture ends inside a byte both across and down,
  // and padding is exercised in row and column formats alike.
  const DotPlanes picture = RandomPicture(45, 50, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const printer::Encoded framed = Encode(picture.View(), c.options);
    ASSERT_TRUE(framed) << framed.message;
    // The same format with default options supplies the middle of the expected stream, so this
    // test pins the framing bytes alone and stays valid when a format's own picture encoding
    // changes.
    const printer::Encoded plain = Encode(picture.View(), EncodeOptions{c.options.format});
    EXPECT_EQ(framed.bytes, Concat({c.head, plain.bytes, c.tail}));
    const ReadPicture read = ReadStream(c.options.format, framed.bytes);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.init, c.options.init);
    // The reader gives -1 where no alignment was sent. Otherwise its value is the enumerator less
    // 1, so the order of the Align enumerators matters here. Centre and right both end by sending
    // 0, so the reader must report the alignment the picture was printed with, not the last one it
    // saw.
    EXPECT_EQ(read.align, c.options.align == Align::kNone
                              ? -1
                              : static_cast<int>(c.options.align) - 1);
    EXPECT_EQ(read.feed, c.options.feed);
    EXPECT_EQ(read.cut, c.options.cut);
    // What is read can be larger than the picture, as formats pad to whole bytes or bands;
    // cropping first leaves just the picture's own area to compare.
    ExpectPlacedAt(CropTo(read, picture.width, picture.height), picture, 0);
  }
}

// Star raster mode has no alignment command: white dots on the left place the logo against
// the paper's width; a logo as wide as the paper stays as it is.
TEST(PrinterFraming, StarRasterAlignsWithWhiteDots) {
  // `margin` is the number of white dots expected to the left of a logo `width` dots across.
  struct Case {
    Align align;
    uint32_t width;
    uint32_t margin;
  };
  // On 128 dots of paper a logo of 45 leaves 83: all of them go left for right alignment, and
  // half, rounded down to 41, for centre. Likewise a single dot centred gets 127 / 2 = 63, and a
  // logo of 127 at the right gets 1.
  const Case cases[] = {{Align::kLeft, 45, 0},   {Align::kCenter, 45, 41}, {Align::kRight, 45, 83},
                        {Align::kCenter, 128, 0}, {Align::kRight, 127, 1}, {Align::kCenter, 1, 63}};
  for (const char* format : {"star-raster"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(format) + " " + std::to_string(c.width) + " align " +
                   std::to_string(static_cast<int>(c.align)));
      const DotPlanes picture = RandomPicture(c.width, 30, c.width);
      const EncodeOptions options = With(format, [&](EncodeOptions& o) {
        o.align = c.align;
        o.paperWidth = 128;
      });
      const printer::Encoded encoded = Encode(picture.View(), options);
      ASSERT_TRUE(encoded) << encoded.message;
      // The added dots make the rows longer, so the bound is taken from a picture of margin +
      // width dots; its random contents do not matter, only its dimensions do. For 45 dots at the
      // right that is 83 + 45 = 128 dots, or 16 bytes a row.
      EXPECT_LE(encoded.bytes.size(), 8 + options.format->streamSize(
                                              RandomPicture(c.margin + c.width, 30, 0).View()));
      // Nothing is cropped here, so the margin and whatever lies right of the logo must be white
      // as well. This also catches random padding bits that were shifted along with the logo.
      ExpectPlacedAt(ReadStream(options.format, encoded.bytes), picture, c.margin);
    }
  }
}

// On a label the logo sits where align puts it (the position fields), and with a label's
// size the stream gives the label's size instead of the picture's.
TEST(PrinterFraming, LabelsPlaceTheLogoAndTakeTheLabelsSize) {
  const DotPlanes picture = RandomPicture(100, 50, 3);
  for (const char* format : {"zpl", "tspl", "epl2", "cpcl"}) {
    for (const Align align : {Align::kNone, Align::kLeft, Align::kCenter, Align::kRight}) {
      SCOPED_TRACE(std::string(format) + " align " + std::to_string(static_cast<int>(align)));
      const EncodeOptions options = With(format, [&](EncodeOptions& o) {
        o.align = align;
        o.paperWidth = 812;
        o.labelHeight = 406;
        // Only zpl has the label-size option. The other three languages would refuse it, and they
        // are expected to state the label's size without it.
        o.labelSize = std::string(format) == "zpl";
      });
      const printer::Encoded encoded = Encode(picture.View(), options);
      ASSERT_TRUE(encoded) << encoded.message;
      // With these options streamSize is held to be an upper bound, not the exact length.
      EXPECT_LE(encoded.bytes.size(), options.format->streamSize(picture.View(), options));
      const ReadPicture read = ReadStream(options.format, encoded.bytes, picture.width);
      ASSERT_EQ(read.error, "");
      // The label leaves 812 - 100 = 712 dots beside the logo: all of them for right, half (356)
      // for centre, and 0 for left as well as for no alignment.
      const uint32_t expected = align == Align::kCenter ? 356 : align == Align::kRight ? 712 : 0;
      EXPECT_EQ(read.x, expected);
      ExpectPlacedAt(CropTo(read, picture.width, picture.height), picture, 0);
      const std::string name = format;
      // Each language states a different part of the size, and the reader leaves 0 for what a
      // stream does not say: zpl gives width and length in dots, epl2 only the width, tspl both in
      // tenths of a millimetre, cpcl only the height.
      EXPECT_EQ(read.labelWidth, name == "zpl" || name == "epl2" ? 812u : 0u);
      EXPECT_EQ(read.labelLength, name == "zpl" ? 406u : 0u);
      // tspl: 4 x 2 inches.
      EXPECT_EQ(read.sizeTenthsWidth, name == "tspl" ? 1016u : 0u);
      // At 203 dpi 406 dots are 2 inches, or 50.8 mm, hence 508 tenths; 812 dots are twice that.
      EXPECT_EQ(read.sizeTenthsHeight, name == "tspl" ? 508u : 0u);
      EXPECT_EQ(read.cpclHeight, name == "cpcl" ? 406u : 0u);
    }
  }
  // A fragment keeps its position fields (ZPL's has none and is refused below).
  const printer::Encoded fragment = Encode(picture.View(), With("tspl", [](EncodeOptions& o) {
                                             // The label of 300 dots less the logo's 100 gives the
                                             // x of 200 expected below.
                                             o.align = Align::kRight;
                                             o.paperWidth = 300;
                                             o.fragment = true;
                                           }));
  ASSERT_TRUE(fragment) << fragment.message;
  EXPECT_EQ(ReadStream(printer::FindFormat("tspl"), fragment.bytes, picture.width).x, 200u);
}

TEST(PrinterFraming, RefusedFramingSaysWhy) {
  // `words` need only occur somewhere in the message, so the text around them may change; the kind
  // of refusal must match exactly.
  struct Case {
    const char* name;
    EncodeOptions options;
    uint32_t width;
    uint32_t height;
    printer::Refusal refusal;
    const char* words;
  };
  using printer::Refusal;
  // Limits are tried one step past the last value allowed: feed 256, paper of 2048 dots, a picture
  // of 385 on 384, 813 on 812, and 101 rows on 100.
  const Case cases[] = {
      {"feed 256", With("escpos-raster", [](EncodeOptions& o) { o.feed = 256; }), 8, 8,
       Refusal::kBadOption, "feed is a number from 0 to 255, not 256"},
      {"cut for a label", With("zpl", [](EncodeOptions& o) { o.cut = true; }), 8, 8,
       Refusal::kBadOption, "zpl takes no cut option"},
      {"init for a stored logo", With("escpos-nv", [](EncodeOptions& o) { o.init = true; }), 8, 8,
       Refusal::kBadOption, "escpos-nv takes no init option (it takes none)"},
      {"feed for star-raster", With("star-raster", [](EncodeOptions& o) { o.feed = 2; }), 8, 8,
       Refusal::kBadOption, "star-raster takes no feed option (it takes align)"},
      {"star raster align without paper",
       With("star-raster", [](EncodeOptions& o) { o.align = Align::kRight; }), 8, 8,
       Refusal::kBadOption, "star-raster has no alignment command: give the paper's width"},
      {"label align without label", With("epl2", [](EncodeOptions& o) { o.align = Align::kCenter; }),
       8, 8, Refusal::kBadOption, "align places the logo on the label: give the label's size"},
      {"zpl fragment", With("zpl", [](EncodeOptions& o) {
         // Without the label around it the zpl graphic carries no field origin, so there is
         // nothing in which an alignment could be written.
         o.align = Align::kCenter;
         o.fragment = true;
         o.paperWidth = 100;
       }),
       8, 8, Refusal::kBadOption, "the zpl fragment has no position of its own"},
      {"stored graphic", With("zpl", [](EncodeOptions& o) {
         // Storing a graphic prints nothing, so a position has no meaning in that stream.
         o.align = Align::kCenter;
         o.graphicName = "R:LOGO.GRF";
         o.paperWidth = 100;
       }),
       8, 8, Refusal::kBadOption, "with graphic-name the stream stores the graphic"},
      {"paper beyond the format", With("escpos-graphics", [](EncodeOptions& o) { o.paperWidth = 2048; }),
       8, 8, Refusal::kBadOption, "escpos-graphics takes at most 2047 dots across, the paper has 2048"},
      {"wider than the paper", With("escpos-raster", [](EncodeOptions& o) { o.paperWidth = 384; }),
       385, 8, Refusal::kTooWide, "the picture is 385 dots across, the paper 384"},
      {"wider than the label", With("tspl", [](EncodeOptions& o) {
         o.paperWidth = 812;
         o.labelHeight = 100;
       }),
       813, 8, Refusal::kTooWide, "the picture is 813 dots across, the label 812"},
      {"taller than the label", With("cpcl", [](EncodeOptions& o) {
         o.paperWidth = 812;
         o.labelHeight = 100;
       }),
       8, 101, Refusal::kTooTall, "the picture is 101 rows tall, the label 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary picture lives until this whole statement ends, which is long enough for the
    // view passed to Encode. A view kept in a variable of its own would outlive its dots.
    const printer::Encoded encoded = Encode(RandomPicture(c.width, c.height, 1).View(), c.options);
    EXPECT_EQ(encoded.refusal, c.refusal);
    EXPECT_NE(encoded.message.find(c.words), std::string::npos) << encoded.message;
    // Messages have to stay on one line, and a refusal must not leave part of a stream behind.
    EXPECT_EQ(encoded.message.find('\n'), std::string::npos);
    EXPECT_TRUE(encoded.bytes.empty());
  }
  // As wide as the paper: aligning is no change, not an error.
  const DotPlanes full = RandomPicture(384, 8, 2);
  // The margin is 384 - 384 = 0, so the stream has to be byte for byte the one written without any
  // alignment.
  const printer::Encoded fits = Encode(full.View(), With("star-raster", [](EncodeOptions& o) {
                                         o.align = Align::kRight;
                                         o.paperWidth = 384;
                                       }));
  ASSERT_TRUE(fits) << fits.message;
  EXPECT_EQ(fits.bytes, Encode(full.View(), With("star-raster", [](EncodeOptions&) {})).bytes);
}

TEST(PrinterFraming, DeletingStoredLogos) {
  // The two bytes after 0x4C are the length, low byte first, of what follows them: 4 for 0x30,
  // 0x42 and the key's two characters, and 5 in the command below for 0x30, 0x41 and CLR.
  EXPECT_EQ(printer::NvDeleteCommand(printer::NvKey{'A', '1'}).bytes,
            (Bytes{0x1D, 0x28, 0x4C, 0x04, 0x00, 0x30, 0x42, 'A', '1'}));
  // No key means every stored logo, which is why this command spells out CLR in place of a key.
  EXPECT_EQ(printer::NvDeleteCommand(std::nullopt).bytes,
            (Bytes{0x1D, 0x28, 0x4C, 0x05, 0x00, 0x30, 0x41, 'C', 'L', 'R'}));
  // 127 is one past '~', the last printable ASCII character. One bad half is enough to refuse the
  // whole key, and no command is made.
  const printer::Encoded refused = printer::NvDeleteCommand(printer::NvKey{'A', 127});
  EXPECT_EQ(refused.refusal, printer::Refusal::kBadKey);
  EXPECT_TRUE(refused.bytes.empty());
}

}  // namespace
}  // namespace dedovezir::test
