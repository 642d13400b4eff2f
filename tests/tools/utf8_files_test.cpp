// Files named by UTF-8 paths in logoimg: on every system the file on disk carries the name
// given, letters beyond ASCII and beyond the 16-bit range included.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/files.h"
#include "utf8_files.h"

namespace dedovezir::test {
namespace {

struct NameCase {
  const char* label;
  const char* name;
};

class Utf8FilesTest : public testing::TestWithParam<NameCase> {
 protected:
  TempDir dir_;
};

TEST_P(Utf8FilesTest, CreateOpenAndRemoveByName) {
  const std::string name = GetParam().name;
  const std::string path = dir_.File(name);
  const std::string text = "logo bytes\r\n";  // binary: no line-end translation

  std::FILE* created = logoimg::CreateNewFile(path);
  ASSERT_NE(created, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), created), text.size());
  ASSERT_EQ(std::fclose(created), 0);

  // The directory holds one entry, under the given name.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    ++entries;
    EXPECT_EQ(logoimg::Utf8FromPath(entry.path().filename()), name);
    EXPECT_EQ(entry.path().filename(), logoimg::PathFromUtf8(name));
  }
  EXPECT_EQ(entries, 1);

  // An existing file is never created again, nor truncated.
  errno = 0;
  std::FILE* again = logoimg::CreateNewFile(path);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(errno, EEXIST);
  if (again != nullptr) std::fclose(again);

  std::FILE* opened = logoimg::OpenFile(path, "rb");
  ASSERT_NE(opened, nullptr);
  std::string read(64, '\0');
  read.resize(std::fread(read.data(), 1, read.size(), opened));
  std::fclose(opened);
  EXPECT_EQ(read, text);

  EXPECT_TRUE(logoimg::RemoveFile(path));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  EXPECT_EQ(logoimg::OpenFile(path, "rb"), nullptr);
  EXPECT_FALSE(logoimg::RemoveFile(path));
}

const NameCase kNames[] = {
    {"Ascii", "logo.bmp"},
    {"Cyrillic", "\xD0\xBB\xD0\xBE\xD0\xB3\xD0\xBE.bmp"},  // two-byte forms
    {"Cjk", "\xE6\xA0\x87\xE5\xBF\x97.bmp"},                // three-byte forms
    {"BeyondSixteenBits", "logo-\xF0\x9F\x96\xA8.bmp"},     // U+1F5A8: a surrogate pair
};
std::string Label(const testing::TestParamInfo<NameCase>& test) { return test.param.label; }
INSTANTIATE_TEST_SUITE_P(Names, Utf8FilesTest, testing::ValuesIn(kNames), Label);

}  // namespace
}  // namespace dedovezir::test
