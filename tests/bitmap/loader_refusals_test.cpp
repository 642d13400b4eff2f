// Sources the loader refuses, and with which status: depths, compressions per depth, header
// sizes and offsets, top-down run-length, truncated rows and masks, and sizes too large for a
// block, in the order the refusals are made.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "api/logo_api.h"
#include "bitmap/decoder_harness.h"
#include "bitmap/load_source.h"
#include "platform/fault_injection.h"

namespace dedovezir::test {
namespace {

struct Source {
  uint16_t bits = 8;
  uint32_t compression = 0;
  int32_t width = 4;
  int32_t height = 2;
  uint32_t infoSize = 40;
  bool withTable = true;   // a colour table for palette depths
  size_t pixelBytes = 64;  // more than any 4 x 2 layout needs
};

Bytes Build(const Source& s) {
  BmpHeader h;
  h.width = s.width;
  h.height = s.height;
  h.bitCount = s.bits;
  h.compression = s.compression;
  h.infoSize = s.infoSize;
  const Bytes table = s.withTable && s.bits <= 8 ? ColorTable(DistinctPalette(4)) : Bytes{};
  // Zero bytes: a run-length stream of end-of-line codes, or plain rows of index 0.
  return MakeBmp(h, table, Bytes(s.pixelBytes, 0));
}

struct RefusalCase {
  std::string name;
  Bytes file;
  int32_t status;
};

class LoaderRefusalTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  TempDir dir;
};

TEST_P(LoaderRefusalTest, ReturnsNothingWithTheStatus) {
  const Loaded loaded = LoadSourceBytes(dir, GetParam().file);
  EXPECT_EQ(loaded.status, GetParam().status);
  EXPECT_TRUE(loaded.image.empty());
}

Bytes WithU32(Bytes file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
  return file;
}

std::vector<RefusalCase> Compressions() {
  std::vector<RefusalCase> cases;
  const struct {
    uint16_t bits;
    std::vector<uint32_t> refused;
  } depths[] = {{1, {1, 2, 3, 4}}, {4, {1, 3, 4}}, {8, {2, 3, 4}}, {16, {1, 2, 4}},
                {24, {1, 2, 3, 4}}, {32, {1, 2, 4}}};
  for (const auto& d : depths) {
    for (uint32_t c : d.refused) {
      Source s;
      s.bits = d.bits;
      s.compression = c;
      cases.push_back({"Bits" + std::to_string(d.bits) + "Compression" + std::to_string(c),
                       Build(s), LOGOIMG_ERR_FORMAT});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Compressions, LoaderRefusalTest, ::testing::ValuesIn(Compressions()),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) {
                           return param.param.name;
                         });

std::vector<RefusalCase> Headers() {
  std::vector<RefusalCase> cases;
  const auto add = [&](const std::string& name, const Bytes& file, int32_t status) {
    cases.push_back({name, file, status});
  };
  for (uint16_t bits : {0, 2, 3, 15, 64}) {
    Source s;
    s.bits = bits;
    add("Depth" + std::to_string(bits), Build(s), LOGOIMG_ERR_FORMAT);
  }
  // No room for a colour table: bfOffBits == 14 + biSize.
  for (uint16_t bits : {1, 4, 8}) {
    for (uint32_t infoSize : {40u, 124u}) {
      Source s;
      s.bits = bits;
      s.infoSize = infoSize;
      s.withTable = false;
      add("NoColorTableBits" + std::to_string(bits) + "Header" + std::to_string(infoSize),
          Build(s), LOGOIMG_ERR_FORMAT);
    }
  }
  {
    Source s;
    s.compression = 1;
    s.withTable = false;
    add("NoColorTableRle8", Build(s), LOGOIMG_ERR_FORMAT);
  }
  for (uint32_t offBits : {0u, 14u, 53u}) {
    Source s;
    s.bits = 16;
    add("OffBitsInsideHeader" + std::to_string(offBits), WithU32(Build(s), 10, offBits),
        LOGOIMG_ERR_FORMAT);
  }
  {
    Source s;
    s.bits = 16;
    s.infoSize = 124;
    add("OffBitsInsideLargerHeader", WithU32(Build(s), 10, 54), LOGOIMG_ERR_FORMAT);
  }
  for (uint32_t infoSize : {12u, 16u, 41u, 64u, 125u}) {
    Source s;
    s.infoSize = infoSize < 40 ? 40 : infoSize;
    add("InfoHeaderSize" + std::to_string(infoSize), WithU32(Build(s), 14, infoSize),
        LOGOIMG_ERR_FORMAT);
  }
  const struct {
    const char* name;
    int32_t width;
  } widths[] = {{"WidthZero", 0}, {"WidthNegative", -4}, {"WidthMin", INT32_MIN}};
  for (const auto& w : widths) {
    Source s;
    add(w.name, WithU32(Build(s), 18, static_cast<uint32_t>(w.width)), LOGOIMG_ERR_FORMAT);
  }
  for (int32_t height : {0, INT32_MIN}) {
    Source s;
    add(std::string("Height") + (height == 0 ? "Zero" : "Min"),
        WithU32(Build(s), 22, static_cast<uint32_t>(height)), LOGOIMG_ERR_FORMAT);
  }
  for (uint16_t bits : {4, 8}) {
    Source s;
    s.bits = bits;
    s.compression = bits == 8 ? 1 : 2;
    s.height = -2;
    add("TopDownRunLength" + std::to_string(bits), Build(s), LOGOIMG_ERR_FORMAT);
  }
  for (size_t length : {0, 1, 14, 53}) {
    Source s;
    Bytes file = Build(s);
    file.resize(length);
    add("FileOf" + std::to_string(length) + "Bytes", file, LOGOIMG_ERR_FORMAT);
  }
  // Plain rows one byte short of the last row's pixels: 4 x 2 pixels need stride + bytes of
  // one row.
  const struct {
    uint16_t bits;
    uint32_t compression;
    size_t needed;
  } rows[] = {{1, 0, 4 + 1}, {4, 0, 4 + 2}, {8, 0, 4 + 4},  {16, 0, 8 + 8},
              {16, 3, 8 + 8}, {24, 0, 12 + 12}, {32, 0, 16 + 16}, {32, 3, 16 + 16}};
  for (const auto& r : rows) {
    Source s;
    s.bits = r.bits;
    s.compression = r.compression;
    s.pixelBytes = r.needed - 1;
    Bytes file = Build(s);
    if (r.compression == 3) {
      // The masks in front of the rows.
      file.insert(file.begin() + 54, 12, 0xFF);
      file = WithU32(file, 10, 66);
    }
    add("RowsShortBits" + std::to_string(r.bits) + "Compression" + std::to_string(r.compression),
        file, LOGOIMG_ERR_FORMAT);
  }
  // Bit-field masks that run past the end of the file (the 2 bytes of one pixel are there).
  for (uint16_t bits : {16, 32}) {
    Source s;
    s.bits = bits;
    s.compression = 3;
    s.width = 1;
    s.height = 1;
    s.pixelBytes = 11;
    add("MasksPastTheFile" + std::to_string(bits), Build(s), LOGOIMG_ERR_FORMAT);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Headers, LoaderRefusalTest, ::testing::ValuesIn(Headers()),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) {
                           return param.param.name;
                         });

// Huge claimed sizes. Header refusals come before any block is allocated (52 even though the
// block would be too large); a run-length image claims no source rows, so its block size
// decides (32); the missing colour table and a compression the decoder refuses come after the
// block (32 first).
std::vector<RefusalCase> Sizes() {
  std::vector<RefusalCase> cases;
  const auto huge = [](uint16_t bits, uint32_t compression, int32_t width, int32_t height) {
    Source s;
    s.bits = bits;
    s.compression = compression;
    s.width = width;
    s.height = height;
    return s;
  };
  const int32_t kMax = INT32_MAX;
  cases.push_back({"PlainRows1", Build(huge(1, 0, kMax, kMax)), LOGOIMG_ERR_FORMAT});
  cases.push_back({"PlainRows16", Build(huge(16, 0, kMax, kMax)), LOGOIMG_ERR_FORMAT});
  cases.push_back({"PlainRows32TopDown", Build(huge(32, 3, kMax, -kMax)), LOGOIMG_ERR_FORMAT});
  cases.push_back({"PlainRows24", Build(huge(24, 0, kMax, kMax)), LOGOIMG_ERR_FORMAT});
  cases.push_back({"TopDownRle8", Build(huge(8, 1, kMax, -kMax)), LOGOIMG_ERR_FORMAT});
  cases.push_back({"Compressed24", Build(huge(24, 1, kMax, kMax)), LOGOIMG_ERR_FORMAT});
  // 100000 x 100000 pixels: 30 GB of 24-bit rows.
  cases.push_back({"Rle8", Build(huge(8, 1, 100000, 100000)), LOGOIMG_ERR_MEMORY});
  cases.push_back({"Rle4", Build(huge(4, 2, 100000, 100000)), LOGOIMG_ERR_MEMORY});
  cases.push_back({"Rle8Widest", Build(huge(8, 1, kMax, kMax)), LOGOIMG_ERR_MEMORY});
  // Just over 32 bits: one 24-bit row of 1431655765 pixels takes 2^32 bytes.
  cases.push_back({"Rle8JustOver32Bits", Build(huge(8, 1, 1431655765, 1)), LOGOIMG_ERR_MEMORY});
  Source noTable = huge(8, 1, 100000, 100000);
  noTable.withTable = false;
  cases.push_back({"Rle8WithoutColorTable", Build(noTable), LOGOIMG_ERR_MEMORY});
  cases.push_back({"Bits16Rle", Build(huge(16, 1, 100000, 100000)), LOGOIMG_ERR_MEMORY});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoaderRefusalTest, ::testing::ValuesIn(Sizes()),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) {
                           return param.param.name;
                         });

// What sits on either side of a refusal decodes.
class LoaderAcceptsTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(LoaderAcceptsTest, DirectColourWithoutAnythingBetweenHeaderAndRows) {
  for (uint16_t bits : {16, 32}) {
    Source s;
    s.bits = bits;
    const Bytes file = Build(s);
    ASSERT_EQ(U32At(file, 10), 54u);
    ExpectBuiltImageOfSize(LoadSourceBytes(dir, file), 4, 2);
  }
}

TEST_F(LoaderAcceptsTest, PlainRowsWithoutTheLastRowsPadding) {
  const struct {
    uint16_t bits;
    size_t needed;
  } rows[] = {{1, 4 + 1}, {4, 4 + 2}, {8, 4 + 4}, {16, 8 + 8}, {24, 12 + 12}, {32, 16 + 16}};
  for (const auto& r : rows) {
    Source s;
    s.bits = r.bits;
    s.width = 4;
    s.pixelBytes = r.needed;
    SCOPED_TRACE(r.bits);
    ExpectBuiltImageOfSize(LoadSourceBytes(dir, Build(s)), 4, 2);
  }
}

TEST_F(LoaderAcceptsTest, OneEntryColorTable) {
  BmpHeader h;
  h.width = 1;
  h.height = 1;
  h.bitCount = 8;
  const Loaded loaded = LoadSourceBytes(dir, MakeBmp(h, ColorTable({{7, 8, 9}}), {0, 0, 0, 0}));
  ExpectBuiltImageOfSize(loaded, 1, 1);
  EXPECT_EQ(PixelAt(loaded.image, 0, 0), (Rgb{7, 8, 9}));
}

// The new block cannot be had or locked: 32, and both blocks released. A clean load counts
// the calls; the new block's are the last the loader makes (the harness locks the result once
// more).
TEST_F(LoaderAcceptsTest, NewBlockFailuresAreMemoryFailures) {
  for (uint16_t bits : {1, 4, 8, 16, 32}) {
    Source s;
    s.bits = bits;
    s.compression = bits == 4 ? 2 : bits == 8 ? 1 : 0;
    const Bytes file = Build(s);
    fault::Reset();
    ASSERT_TRUE(LoadSourceBytes(dir, file).ok());
    const uint32_t allocations = fault::Calls(fault::Point::Allocate);
    const uint32_t locks = fault::Calls(fault::Point::Lock) - 1;
    for (const auto& [point, nth] : {std::pair{fault::Point::Allocate, allocations},
                                     std::pair{fault::Point::Lock, locks}}) {
      fault::Reset();
      fault::FailNth(point, nth);
      const Loaded loaded = LoadSourceBytes(dir, file);
      fault::Reset();
      EXPECT_EQ(loaded.status, LOGOIMG_ERR_MEMORY) << bits;
    }
  }
}

}  // namespace
}  // namespace dedovezir::test
