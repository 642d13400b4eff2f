// Calls overlapping on several threads: every command, each thread with its own sources and
// destinations, must write exactly what the same call writes alone. Failures armed on one
// thread stay on that thread, and destinations shared by threads are replaced whole.
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/logo_api.h"
#include "platform/fault_injection.h"
#include "support/api_call.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir {
namespace {

using test::Bytes;
using test::ExportCall;

constexpr int kThreads = 8;
constexpr int kRounds = 4;
// Two block columns and rows of the threshold, so that its tables are filled and read.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// What one thread saw go wrong, checked on the main thread after the join.
struct Findings {
  std::vector<std::string> problems;
  int calls = 0;
};

class Concurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    fault::Reset();
    // Every thread its own picture, half of them in 8-bit form, and each command's output
    // made alone, one call at a time.
    for (int t = 0; t < kThreads; ++t) {
      const auto seed = static_cast<uint8_t>(11 * t);
      sources.push_back(dir.File("source" + std::to_string(t) + ".bmp"));
      test::WriteFileBytes(sources.back(), t % 2 == 0
                                               ? test::SampleSource24(kWidth + t, kHeight, seed)
                                               : test::SampleSource8(kWidth, kHeight + t, seed));
      std::vector<Bytes> outputs;
      for (const ExportCall& call : calls) {
        const std::string alone = dir.File("alone.bmp");
        EXPECT_EQ(test::Call(call.fn, sources.back(), call.param, alone), LOGOIMG_SUCCESS);
        outputs.push_back(*test::ReadFileBytes(alone));
        std::filesystem::remove(alone);
      }
      expected.push_back(outputs);
    }
  }
  void TearDown() override { fault::Reset(); }

  std::string Destination(int thread, size_t call) const {
    return dir.File("out-" + std::to_string(thread) + "-" + calls[call].name + ".bmp");
  }

  test::TempDir dir;
  const std::vector<ExportCall> calls = test::EveryCommand(37, 29);
  std::vector<std::string> sources;
  std::vector<std::vector<Bytes>> expected;  // [thread][call]
};

TEST_F(Concurrency, OverlappingCallsWriteWhatEachWritesAlone) {
  const test::BlockBalance balance;
  std::vector<Findings> findings(kThreads);
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Findings& mine = findings[static_cast<size_t>(t)];
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        for (size_t c = 0; c < calls.size(); ++c) {
          // Rotated, so that different threads run different commands at the same moment.
          const size_t k = (c + static_cast<size_t>(t)) % calls.size();
          const std::string destination = Destination(t, k);
          const int32_t status = test::Call(calls[k].fn, sources[static_cast<size_t>(t)],
                                            calls[k].param, destination);
          ++mine.calls;
          if (status != LOGOIMG_SUCCESS) {
            mine.problems.push_back(calls[k].name + ": status " + std::to_string(status));
          } else if (test::ReadFileBytes(destination) != expected[static_cast<size_t>(t)][k]) {
            mine.problems.push_back(calls[k].name + ": output differs from the call made alone");
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  int total = 0;
  for (int t = 0; t < kThreads; ++t) {
    total += findings[static_cast<size_t>(t)].calls;
    for (const std::string& problem : findings[static_cast<size_t>(t)].problems) {
      ADD_FAILURE() << "thread " << t << ": " << problem;
    }
  }
  RecordProperty("overlappedCalls", total);
  EXPECT_TRUE(balance.Balanced());
  EXPECT_EQ(platform::LockedBlockCount(), balance.locked);
}

TEST_F(Concurrency, FailuresArmedOnOneThreadStayOnIt) {
  // Odd threads fail every call at its second allocation (a block of the command's own, after
  // the file's); even threads run clean beside them and must not notice.
  const test::BlockBalance balance;
  std::vector<Findings> findings(kThreads);
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Findings& mine = findings[static_cast<size_t>(t)];
      const bool failing = t % 2 == 1;
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        for (size_t k = 0; k < calls.size(); ++k) {
          const std::string destination = Destination(t, k);
          fault::Reset();
          if (failing) fault::FailNth(fault::Point::Allocate, 2);
          const int32_t status = test::Call(calls[k].fn, sources[static_cast<size_t>(t)],
                                            calls[k].param, destination);
          fault::Reset();
          ++mine.calls;
          const int32_t wanted = failing ? LOGOIMG_ERR_MEMORY : LOGOIMG_SUCCESS;
          if (status != wanted) {
            mine.problems.push_back(calls[k].name + ": status " + std::to_string(status));
          }
          const std::optional<Bytes> written = test::ReadFileBytes(destination);
          if (failing ? written.has_value() : written != expected[static_cast<size_t>(t)][k]) {
            mine.problems.push_back(calls[k].name + ": destination not as expected");
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (const std::string& problem : findings[static_cast<size_t>(t)].problems) {
      ADD_FAILURE() << "thread " << t << ": " << problem;
    }
  }
  EXPECT_TRUE(balance.Balanced());
}

// A POSIX rename replaces the destination atomically whoever else is renaming over it; on
// Windows a replacement refused while another is under way is tried again, so there too every
// overlapping call succeeds.
std::set<std::string> Names(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST_F(Concurrency, ThreadsReplacingOneDestinationLeaveOneWholeOutput) {
  // All threads write the same call's output to one file: whichever rename comes last, the
  // file is whole, and no temporary file of any thread is left beside it.
  const std::string shared = dir.File("shared.bmp");
  const size_t k = 0;  // the resize
  std::vector<std::string> problems(kThreads);
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < 3 * kRounds; ++round) {
        if (test::Call(calls[k].fn, sources[0], calls[k].param, shared) != LOGOIMG_SUCCESS) {
          problems[static_cast<size_t>(t)] = "a replacement failed";
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& problem : problems) EXPECT_EQ(problem, "");
  EXPECT_EQ(test::ReadFileBytes(shared), expected[0][k]);
  std::set<std::string> wanted;
  for (const std::string& source : sources) {
    wanted.insert(std::filesystem::path(source).filename().string());
  }
  wanted.insert("shared.bmp");
  EXPECT_EQ(Names(dir.path()), wanted);
}

}  // namespace
}  // namespace dedovezir
