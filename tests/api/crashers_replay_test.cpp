// Every kept crash input (tests/data/crashers, laid out as its README says) through what once
// misbehaved with it. A bitmap at the top, or in fuzz_loader/, goes through every export with a
// range of records: whatever the file, a call gives one of its statuses, leaves no block
// behind, and writes its destination whole or not at all. A whole input in a folder named for
// its fuzz target goes through that target's own checks (fuzz/): the export with the record of
// its prefix, or the host target's checks themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../fuzz/export_input.h"
#include "../../fuzz/host_jobs_fuzz.h"
#include "../../fuzz/png_source_fuzz.h"
#include "../../fuzz/printer_fuzz.h"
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

fs::path CrashersDir() { return test::TestDataDir() / "crashers"; }

// The files in `directory` (those with `extension` when one is given), sorted; none when
// there is no such directory.
std::vector<fs::path> FilesIn(const fs::path& directory, const char* extension = nullptr) {
  std::vector<fs::path> files;
  if (!fs::is_directory(directory)) return files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const bool wanted = extension == nullptr || entry.path().extension() == extension;
    if (entry.is_regular_file() && wanted) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

Bytes ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t EntriesIn(const fs::path& directory) {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(directory), fs::directory_iterator{}));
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

TEST(CrashersReplay, EveryKeptBitmapThroughEveryExport) {
  std::vector<fs::path> files = FilesIn(CrashersDir(), ".bmp");
  for (const fs::path& file : FilesIn(CrashersDir() / "fuzz_loader")) files.push_back(file);
  if (files.empty()) GTEST_SKIP() << "no kept bitmap";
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
      EXPECT_EQ(EntriesIn(dir.path()), status == LOGOIMG_SUCCESS ? 2u : 1u)
          << "a file beside the output";
    }
  }
}

struct ExportTarget {
  const char* name;
  fuzz::Export which;
  test::ExportFn fn;
};

const ExportTarget kExportTargets[] = {
    {"fuzz_logo", fuzz::Export::Logo, QORLogoImgProc},
    {"fuzz_resize", fuzz::Export::Resize, QORLogoImgReSize},
    {"fuzz_brightness", fuzz::Export::Brightness, QORLogoImgBrightness},
    {"fuzz_extract", fuzz::Export::Extract, QORLogoImgExtractPix},
};

struct HostTarget {
  const char* name;
  void (*check)(const uint8_t* data, size_t size);
};

const HostTarget kHostTargets[] = {
    {"fuzz_png_source", fuzz::CheckPngSourceInput},
    {"fuzz_printer", fuzz::CheckPrinterInput},
    {"fuzz_host_jobs", fuzz::CheckHostJobsInput},
};

// An export target's input as the target runs it: the record from its prefix, the rest the
// source, an image beyond the target's limit failing its block.
void ReplayExportInput(const ExportTarget& target, const Bytes& input, const test::TempDir& dir) {
  const fuzz::ExportInput decoded = fuzz::DecodeInput(input.data(), input.size());
  const std::string source = dir.File("in.bmp");
  const std::string destination = dir.File("out.bmp");
  test::WriteFileBytes(source, Bytes(decoded.file, decoded.file + decoded.fileSize));
  fs::remove(destination);
  const test::BlockBalance balance;
  fuzz::LimitImageBlock(decoded);
  const int32_t status = test::Call(target.fn, source, decoded.param, destination);
  fault::Reset();
  EXPECT_TRUE(balance.Balanced());
  const int32_t validation = fuzz::ValidationStatus(target.which, decoded.param);
  if (validation != LOGOIMG_SUCCESS) {
    EXPECT_EQ(status, validation);
  } else {
    EXPECT_TRUE(status == LOGOIMG_SUCCESS || status == LOGOIMG_ERR_MEMORY ||
                status == LOGOIMG_ERR_FORMAT)
        << "status " << status;
  }
  const std::optional<Bytes> written = test::ReadFileBytes(destination);
  if (status == LOGOIMG_SUCCESS) {
    ASSERT_TRUE(written.has_value());
    fuzz::CheckOutput(target.which, decoded.param, *written);
  } else {
    EXPECT_FALSE(written.has_value());
  }
  EXPECT_EQ(EntriesIn(dir.path()), status == LOGOIMG_SUCCESS ? 2u : 1u)
      << "a file beside the output";
}

// While it lives, a failed check of a fuzz target throws, so that the input fails its test
// rather than ending the test program.
class FindingsThrow {
 public:
  FindingsThrow() {
    fuzz::findingHandler = [](const char* what) { throw std::runtime_error(what); };
  }
  ~FindingsThrow() { fuzz::findingHandler = nullptr; }
  FindingsThrow(const FindingsThrow&) = delete;
  FindingsThrow& operator=(const FindingsThrow&) = delete;
};

TEST(CrashersReplay, EveryKeptInputThroughItsTarget) {
  const FindingsThrow throwing;
  const test::TempDir dir;
  size_t replayed = 0;
  std::vector<fs::path> folders;
  if (fs::is_directory(CrashersDir())) {
    for (const auto& entry : fs::directory_iterator(CrashersDir())) {
      if (entry.is_directory()) folders.push_back(entry.path());
    }
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    const std::string name = folder.filename().string();
    if (name == "fuzz_loader") continue;  // bitmaps, replayed through every export
    const auto exportTarget =
        std::find_if(std::begin(kExportTargets), std::end(kExportTargets),
                     [&](const ExportTarget& target) { return name == target.name; });
    const auto hostTarget =
        std::find_if(std::begin(kHostTargets), std::end(kHostTargets),
                     [&](const HostTarget& target) { return name == target.name; });
    if (exportTarget == std::end(kExportTargets) && hostTarget == std::end(kHostTargets)) {
      ADD_FAILURE() << "tests/data/crashers/" << name << " is named for no fuzz target";
      continue;
    }
    for (const fs::path& file : FilesIn(folder)) {
      SCOPED_TRACE(name + "/" + file.filename().string());
      const Bytes input = ReadAll(file);
      ++replayed;
      try {
        if (exportTarget != std::end(kExportTargets)) {
          ReplayExportInput(*exportTarget, input, dir);
        } else {
          hostTarget->check(input.data(), input.size());
        }
      } catch (const std::runtime_error& finding) {
        ADD_FAILURE() << finding.what();
      }
      fault::Reset();
    }
  }
  if (replayed == 0) GTEST_SKIP() << "no kept input of a fuzz target";
}

}  // namespace
}  // namespace dedovezir
