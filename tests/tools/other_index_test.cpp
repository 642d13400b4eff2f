// extract --other-index does what its help says: pixels that match no key take index N
// modulo 256, 256 and 257 reach the keys' entries, and a second key is kept whenever N lets
// the library read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_folder.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir::test {
namespace {

class OtherIndexTest : public ScratchFolder {};

TEST_F(OtherIndexTest, GivesTheIndexTheHelpNames) {
  // Red, blue, grey, left to right.
  WriteFileBytes("keys.bmp", Make24(3, 1, [](int32_t x, int32_t) {
                   return x == 0 ? Rgb{0, 0, 255} : x == 1 ? Rgb{255, 0, 0} : Rgb{128, 128, 128};
                 }));
  const struct {
    const char* keys;
    const char* otherIndex;  // nullptr: the default
    std::vector<uint8_t> indices;  // of red, blue and grey
  } cases[] = {
      {"red", nullptr, {0, 1, 1}},   {"red", "5", {0, 5, 5}},
      {"red", "256", {0, 0, 0}},     {"red", "257", {0, 1, 1}},
      {"red,blue", nullptr, {0, 1, 2}}, {"red,blue", "2", {0, 1, 2}},
      {"red,blue", "256", {0, 1, 0}}, {"red,blue", "257", {0, 1, 1}},
      {"red,blue", "511", {0, 1, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + (c.otherIndex ? c.otherIndex : "default"));
    std::vector<std::string> args = {"--width", "3", "--height", "1", "--format", "256",
                                     "--keys", c.keys};
    if (c.otherIndex != nullptr) args.insert(args.end(), {"--other-index", c.otherIndex});
    args.insert(args.end(), {"keys.bmp", "out.bmp"});
    ASSERT_EQ(RunTool(logoimg::RunExtract, args), (Outcome{0, "", ""}));
    const Bytes out = *ReadFileBytes("out.bmp");
    const uint32_t pixels = U32At(out, 10);
    EXPECT_EQ(Bytes(out.begin() + pixels, out.begin() + pixels + 3), c.indices);
    // Entry 1 is the second key, or white.
    const bool twoKeys = std::string(c.keys) == "red,blue";
    EXPECT_EQ(Bytes(out.begin() + 58, out.begin() + 61),
              twoKeys ? Bytes({255, 0, 0}) : Bytes({255, 255, 255}));
  }
}

}  // namespace
}  // namespace dedovezir::test
