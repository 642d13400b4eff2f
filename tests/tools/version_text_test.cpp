// logoimg --version: the version, then the features of the build, which a user reads to
// tell whether a build of their own took PNG. The lines must say what the build does: PNG
// exactly when the reader is built in, and only printer formats that --printer takes.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "help_text.h"
#include "host/vocabulary.h"

namespace dedovezir::test {
namespace {

// The comma list after "LABEL: " on the line that starts with it.
std::optional<std::vector<std::string>> ListedAfter(const std::string& text,
                                                    const std::string& label) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(label + ": ", 0) != 0) continue;
    std::vector<std::string> items;
    std::istringstream list(line.substr(label.size() + 2));
    for (std::string item; std::getline(list, item, ',');) {
      items.push_back(item.substr(item.find_first_not_of(' ')));
    }
    return items;
  }
  return std::nullopt;
}

TEST(VersionText, FirstLineIsTheVersionAlone) {
  const std::string text = logoimg::VersionText();
  EXPECT_EQ(text.substr(0, text.find('\n')), std::string("logoimg ") + logoimg::kVersion);
  EXPECT_EQ(text.back(), '\n');
}

TEST(VersionText, SourcesSayPngExactlyWhenTheReaderIsBuiltIn) {
  const auto sources = ListedAfter(logoimg::VersionText(), "sources");
  ASSERT_TRUE(sources.has_value());
#if defined(DEDOVEZIR_HAVE_SPNG)
  EXPECT_EQ(*sources, (std::vector<std::string>{"BMP", "PNG"}));
#else
  EXPECT_EQ(*sources, (std::vector<std::string>{"BMP"}));
#endif
}

TEST(VersionText, PrinterFormatsAreTheOnesPrinterTakes) {
  const auto formats = ListedAfter(logoimg::VersionText(), "printer formats");
  ASSERT_TRUE(formats.has_value());
  EXPECT_GE(formats->size(), 10u);
  for (const std::string& format : *formats) {
    EXPECT_TRUE(static_cast<bool>(host::PrinterOptions(format, std::nullopt))) << format;
  }
  EXPECT_FALSE(static_cast<bool>(host::PrinterOptions("bmp", std::nullopt)));
}

}  // namespace
}  // namespace dedovezir::test
