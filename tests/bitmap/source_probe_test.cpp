// The probe of a source agrees with the load: where it refuses, the load refuses with the same
// status; where it passes, the load gives a picture of the size it found, or refuses for one
// of the reasons that lie beyond the header.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "bitmap/load_source.h"
#include "bitmap/loader.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

void ExpectProbeAgreesWithLoad(const std::string& path) {
  SCOPED_TRACE(path);
  const BlockBalance balance;
  const SourceHeader probe = ProbeSource(U16(path).c_str());
  EXPECT_TRUE(balance.Balanced());
  // The bytes of a readable file tell the same as the file.
  if (probe.status != Status::SourceError) {
    const std::optional<Bytes> file = ReadFileBytes(path);
    ASSERT_TRUE(file);
    const SourceHeader fromBytes = ProbeSourceBytes(*file);
    EXPECT_EQ(fromBytes.status, probe.status);
    EXPECT_EQ(fromBytes.width, probe.width);
    EXPECT_EQ(fromBytes.height, probe.height);
  }
  const Loaded loaded = LoadSourcePath(path);
  if (probe.status != Status::Success) {
    EXPECT_EQ(static_cast<int32_t>(probe.status), loaded.status);
    return;
  }
  if (!loaded.ok()) {
    EXPECT_TRUE(loaded.status == LOGOIMG_ERR_FORMAT || loaded.status == LOGOIMG_ERR_MEMORY)
        << "status " << loaded.status;
    return;
  }
  EXPECT_EQ(probe.width, I32At(loaded.image, 18));
  EXPECT_EQ(probe.height, I32At(loaded.image, 22));
}

TEST(SourceProbe, AgreesWithTheLoadOnEveryFileOfTheSuite) {
  size_t files = 0;
  for (const char* folder : {"g", "b"}) {
    const std::filesystem::path suite = TestDataDir() / "bmpsuite" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
      ExpectProbeAgreesWithLoad(entry.path().string());
      ++files;
    }
  }
  EXPECT_GT(files, 40u);
}

TEST(SourceProbe, AgreesWithTheLoadOnSourcesThatCannotBeRead) {
  TempDir dir;
  const Bytes valid = SampleSource8(9, 6, 0);
  WriteFileBytes(dir.File("notes.txt"), Bytes(100, 'x'));
  WriteFileBytes(dir.File("empty.bmp"), {});
  WriteFileBytes(dir.File("text.bmp"), Bytes(100, 'x'));
  std::filesystem::create_directory(dir.path() / "folder.bmp");
  for (const char* name : {"notes.txt", "empty.bmp", "text.bmp", "folder.bmp", "missing.bmp"}) {
    ExpectProbeAgreesWithLoad(dir.File(name));
  }
  // Every length of a valid file, up to the whole of it.
  for (size_t length = 0; length <= valid.size(); ++length) {
    WriteFileBytes(dir.File("cut.bmp"), Bytes(valid.begin(), valid.begin() + length));
    ExpectProbeAgreesWithLoad(dir.File("cut.bmp"));
  }
}

TEST(SourceProbe, ADirectoryIsASourceThatCannotBeRead) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.bmp");
  EXPECT_EQ(ProbeSource(U16(dir.File("folder.bmp")).c_str()).status, Status::SourceError);
  EXPECT_EQ(LoadSourcePath(dir.File("folder.bmp")).status, LOGOIMG_ERR_SOURCE);
}

// A run-length file of a hundred bytes may claim a canvas of gigabytes: the probe tells its
// size from the header alone.
TEST(SourceProbe, TellsTheClaimedSizeOfASmallRunLengthFile) {
  TempDir dir;
  BmpHeader header;
  header.width = 30000;
  header.height = 30000;
  header.bitCount = 8;
  header.compression = 1;  // BI_RLE8
  WriteFileBytes(dir.File("bomb.bmp"), MakeBmp(header, ColorTable({{1, 2, 3}}), {0, 1}));
  const SourceHeader probe = ProbeSource(U16(dir.File("bomb.bmp")).c_str());
  EXPECT_EQ(probe.status, Status::Success);
  EXPECT_EQ(probe.width, 30000);
  EXPECT_EQ(probe.height, 30000);
}

}  // namespace
}  // namespace dedovezir::test
