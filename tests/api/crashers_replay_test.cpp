// Every kept crash input through every export with a range of records: whatever the file, a
// call gives one of its statuses, leaves no block behind, and writes its destination whole or
// not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ExportCall;

std::vector<fs::path> Crashers() {
  std::vector<fs::path> files;
  const fs::path directory = test::TestDataDir() / "crashers";
  if (!fs::is_directory(directory)) return files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file() && entry.path().extension() == ".bmp") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every command at the smallest, a small odd and a block-spanning size, and the colour count
// at the top of its range.
std::vector<ExportCall> Records() {
  std::vector<ExportCall> calls;
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{64, 64}}) {
    for (ExportCall call : test::EveryCommand(w, h)) {
      call.name += " " + std::to_string(w) + "x" + std::to_string(h);
      calls.push_back(call);
    }
  }
  calls.push_back({"logo colorCount max", QORLogoImgProc, test::LogoParam(7, 5, INT32_MAX, 2)});
  calls.push_back({"extract colorCount max", QORLogoImgExtractPix,
                   test::ExtractParam(7, 5, 256, INT32_MAX)});
  return calls;
}

TEST(CrashersReplay, EveryKeptInputThroughEveryExport) {
  const std::vector<fs::path> files = Crashers();
  if (files.empty()) GTEST_SKIP() << "no kept crash input";
  const test::TempDir dir;
  const std::string destination = dir.File("out.bmp");
  for (const fs::path& file : files) {
    const std::string source = dir.File("in.bmp");
    fs::copy_file(file, source, fs::copy_options::overwrite_existing);
    for (const ExportCall& call : Records()) {
      SCOPED_TRACE(file.filename().string() + ", " + call.name);
      fs::remove(destination);
      const test::BlockBalance balance;
      fault::Reset();
      const int32_t status = test::Call(call.fn, source, call.param, destination);
      EXPECT_TRUE(status == LOGOIMG_SUCCESS || status == LOGOIMG_ERR_MEMORY ||
                  status == LOGOIMG_ERR_FORMAT)
          << "status " << status;
      EXPECT_TRUE(balance.Balanced());
      const std::optional<Bytes> written = test::ReadFileBytes(destination);
      if (status == LOGOIMG_SUCCESS) {
        ASSERT_TRUE(written.has_value());
        ASSERT_GE(written->size(), 54u);
        if (call.fn != QORLogoImgBrightness) {
          EXPECT_EQ(test::U32At(*written, 2), written->size());
        }
      } else {
        EXPECT_FALSE(written.has_value());
      }
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}),
                status == LOGOIMG_SUCCESS ? 2 : 1)
          << "a file beside the output";
    }
  }
}

}  // namespace
}  // namespace dedovezir
