// The pixel guard by itself gives a host's own picture the limit, status and words that
// OpenSource gives a file of the same size.
#include <gtest/gtest.h>

#include <string>

#include "host/pixel_limit.h"
#include "host/source_formats.h"
#include "support/bmp_builder.h"

namespace dedovezir::test {
namespace {

// The rules are filled in the order name, pixel limit, hint; an empty name or hint leaves that
// part out of the message.
struct LimitCase {
  std::string name;
  int32_t width;
  int32_t height;
  host::SourceRules rules;
  bool refused;
};

class PixelLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The same sides and rules are weighed twice, once as bare numbers and once through a real bitmap
// of that size, so the two paths cannot drift apart in status, words or the byOption flag.
TEST_P(PixelLimitTest, SaysWhatOpenSourceSays) {
  const LimitCase& c = GetParam();
  const std::optional<host::Failure> checked =
      host::CheckPixelLimit(static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height), c.rules);
  const Bytes file = Make24(c.width, c.height, [](int32_t, int32_t) { return Rgb{1, 2, 3}; });
  const host::Result<host::Source> opened =
      host::OpenSource(std::span<const uint8_t>(file), c.rules);
  // Both asserts must hold before the comparison below, which reads a failure from each side; an
  // accepted case has none to read.
  ASSERT_EQ(checked.has_value(), c.refused);
  ASSERT_EQ(!opened, c.refused);
  if (!c.refused) return;
  EXPECT_EQ(checked->status, Status::FormatError);
  EXPECT_EQ(checked->message, opened.failure().message);
  EXPECT_EQ(checked->byOption, opened.failure().byOption);
}

// 5 x 3 is 15 pixels: a limit of 15 accepts it and 14 refuses it, so the limit itself is still
// allowed.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PixelLimitTest,
    ::testing::Values(LimitCase{"Within", 5, 3, {"", 15, ""}, false},
                      LimitCase{"OneAbove", 5, 3, {"", 14, ""}, true},
                      LimitCase{"Named", 5, 3, {"logo", 14, ""}, true},
                      LimitCase{"WithHint", 7, 2, {"", 1, "max_pixels= raises it"}, true},
                      LimitCase{"Default", 4, 4, {}, false}),
    [](const auto& param) { return param.param.name; });

TEST(PixelLimit, WeighsSidesBeyondAnyFile) {
  // Only numbers are passed, so 900 million pixels can be weighed without building a file.
  const std::optional<host::Failure> refused =
      host::CheckPixelLimit(30000, 30000, {"", 1000, "max_pixels= raises it"});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message,
            "the source is 30000 x 30000 pixels, more than the limit of 1000; "
            "max_pixels= raises it");
  // INT32_MAX squared is just under 2^62 and fits in int64_t, so the highest limit accepts it.
  // UINT32_MAX squared is close to 2^64 and must still be refused, which a product kept in signed
  // 64 bits would get wrong. A limit of 0 refuses even one pixel; it does not mean unlimited.
  EXPECT_FALSE(host::CheckPixelLimit(INT32_MAX, INT32_MAX, {"", INT64_MAX, ""}));
  EXPECT_TRUE(host::CheckPixelLimit(UINT32_MAX, UINT32_MAX, {"", INT64_MAX, ""}));
  EXPECT_TRUE(host::CheckPixelLimit(UINT32_MAX, UINT32_MAX, {}));
  EXPECT_TRUE(host::CheckPixelLimit(1, 1, {"", 0, ""}));
}

}  // namespace
}  // namespace dedovezir::test
