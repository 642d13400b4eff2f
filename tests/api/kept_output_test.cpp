#include "api/kept_output.h"

#include <gtest/gtest.h>

#include "support/api_call.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir {
namespace {

using test::Bytes;

Command CommandOf(test::ExportFn fn) {
  if (fn == QORLogoImgProc) return Command::Logo;
  if (fn == QORLogoImgReSize) return Command::Resize;
  if (fn == QORLogoImgBrightness) return Command::Brightness;
  return Command::Extract;
}

struct Outcome {
  int32_t status;
  Bytes bytes;  // the output file, on success
  bool operator==(const Outcome&) const = default;
};

Outcome Kept(Status status, const CommandOutput& output) {
  if (status != Status::Success) return {static_cast<int32_t>(status), {}};
  EXPECT_TRUE(output.block.locked());
  return {0, Bytes(output.block.data(), output.block.data() + output.length)};
}

// Sources every command takes, and ones the loader refuses after the checks.
std::vector<std::pair<const char*, Bytes>> Sources() {
  Bytes truncated = test::SampleSource24(20, 14, 3);
  truncated.resize(100);
  return {{"24-bit", test::SampleSource24(20, 14, 1)},
          {"8-bit", test::SampleSource8(20, 14, 2)},
          {"truncated", truncated},
          {"empty", {}}};
}

// The output kept in memory is the file the export writes, status for status and byte for
// byte, from a path and from the file's bytes alike; no block outlives the call.
TEST(KeptOutput, SameStatusAndBytesAsTheExport) {
  const test::TempDir dir;
  const std::string source = dir.File("source.bmp");
  const std::string destination = dir.File("destination.bmp");
  for (const auto& [name, file] : Sources()) {
    test::WriteFileBytes(source, file);
    for (const test::ExportCall& call : test::EveryCommand(31, 9)) {
      SCOPED_TRACE(std::string(name) + " " + call.name);
      std::remove(destination.c_str());
      const int32_t status = test::Call(call.fn, source, call.param, destination);
      const Outcome expected{status, status == 0 ? *test::ReadFileBytes(destination) : Bytes{}};

      const test::BlockBalance balance;
      {
        CommandOutput fromBytes;
        EXPECT_EQ(Kept(RunOnBytesKeepingOutput(CommandOf(call.fn), file, &call.param, fromBytes),
                       fromBytes),
                  expected);
        CommandOutput fromPath;
        EXPECT_EQ(Kept(RunKeepingOutput(CommandOf(call.fn), test::U16(source).c_str(),
                                        &call.param, fromPath),
                       fromPath),
                  expected);
      }
      EXPECT_TRUE(balance.Balanced());
    }
  }
}

// The export's checks in the export's order: the source before the record, the record's
// fields before the loader.
TEST(KeptOutput, ChecksInTheExportsOrder) {
  const Bytes file = test::SampleSource24(4, 4, 1);
  const LogoImgParam bad = test::LogoParam(4, 4, 1, 7);
  CommandOutput output;
  EXPECT_EQ(RunOnBytesKeepingOutput(Command::Logo, std::nullopt, nullptr, output),
            Status::SourceError);
  EXPECT_EQ(RunOnBytesKeepingOutput(Command::Logo, file, nullptr, output), Status::ParamError);
  EXPECT_EQ(RunOnBytesKeepingOutput(Command::Logo, file, &bad, output), Status::ParamError);
  const Bytes damaged(10, 0);
  EXPECT_EQ(RunOnBytesKeepingOutput(Command::Logo, damaged, &bad, output), Status::ParamError);
  EXPECT_EQ(RunKeepingOutput(Command::Resize, u"", &bad, output), Status::SourceError);
  EXPECT_EQ(RunKeepingOutput(Command::Resize, u"logo.txt", &bad, output), Status::SourceError);
  EXPECT_FALSE(output.block);
}

}  // namespace
}  // namespace dedovezir
