// Files named by UTF-8 arguments: on every system logoimg reads the source and writes the
// destination under exactly the names given, letters beyond ASCII and beyond the 16-bit range
// included, and leaves nothing else beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "run_tool.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

struct NameCase {
  const char* label;
  const char* name;
};

class FileNamesTest : public testing::TestWithParam<NameCase> {
 protected:
  // The names in the directory, as UTF-8.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::u8string name = entry.path().filename().u8string();
      names.emplace(name.begin(), name.end());
    }
    return names;
  }
  TempDir dir_;
};

TEST_P(FileNamesTest, SourceAndDestinationKeepTheirNames) {
  const std::string name = GetParam().name;
  // Black and white, as a logo: encode has nothing to warn of.
  const Bytes picture = Make24(12, 9, [](int32_t x, int32_t y) {
    return (x + 2 * y) % 3 == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  });
  WriteFileBytes(dir_.File("in-" + name), picture);
  WriteFileBytes(dir_.File("reference.bmp"), picture);
  struct Command {
    Subcommand run;
    std::vector<std::string> args;
  };
  const Command commands[] = {
      {logoimg::RunLogo, {"--width", "20"}},
      {logoimg::RunEncode, {"--printer", "escpos-graphics"}},
  };
  for (const Command& c : commands) {
    const Outcome named =
        RunTool(c.run, With(c.args, {dir_.File("in-" + name), dir_.File("out-" + name)}));
    ASSERT_EQ(named, (Outcome{0, "", ""}));
    const Outcome reference =
        RunTool(c.run, With(c.args, {dir_.File("reference.bmp"), dir_.File("reference.out")}));
    ASSERT_EQ(reference.exit, 0) << reference.err;
    EXPECT_EQ(Names(), (std::set<std::string>{"in-" + name, "out-" + name, "reference.bmp",
                                              "reference.out"}));
    EXPECT_EQ(ReadFileBytes(dir_.File("out-" + name)), ReadFileBytes(dir_.File("reference.out")));
    // The next command's output is no bitmap, which may not replace these.
    const std::string out = "out-" + name;
    std::filesystem::remove(dir_.path() / std::u8string(out.begin(), out.end()));
    std::filesystem::remove(dir_.path() / "reference.out");
  }
}

const NameCase kNames[] = {
    {"Ascii", "logo.bmp"},
    {"Cyrillic", "\xD0\xBB\xD0\xBE\xD0\xB3\xD0\xBE.bmp"},  // two-byte forms
    {"Cjk", "\xE6\xA0\x87\xE5\xBF\x97.bmp"},                // three-byte forms
    {"BeyondSixteenBits", "logo-\xF0\x9F\x96\xA8.bmp"},     // U+1F5A8: a surrogate pair
};
std::string Label(const testing::TestParamInfo<NameCase>& test) { return test.param.label; }
INSTANTIATE_TEST_SUITE_P(Names, FileNamesTest, testing::ValuesIn(kNames), Label);

}  // namespace
}  // namespace dedovezir::test
