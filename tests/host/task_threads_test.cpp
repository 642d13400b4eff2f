// The runner of side-by-side tasks: every task once, whatever the count, and none left
// running when it returns; the searches on it give the bytes they give in turn. Null where
// the build has no threads, which the stages take as "one after another".
#include "host/task_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "halftone/tone_dots.h"
#include "support/noise.h"

namespace dedovezir::host {
namespace {

struct Tally {
  std::vector<std::atomic<int32_t>> runs;
  explicit Tally(int32_t count) : runs(static_cast<size_t>(count)) {}
};

void Count(void* context, int32_t index) {
  static_cast<Tally*>(context)->runs[static_cast<size_t>(index)].fetch_add(1);
}

TEST(TaskThreads, RunEveryTaskOnceAndReturnWhenAllAreDone) {
  const RunTasks run = TaskThreads();
  if (run == nullptr) GTEST_SKIP() << "no threads in this build";
  for (const int32_t count : {0, 1, 2, 7, 8, 9, 16, 1000}) {
    Tally tally(count);
    run(count, Count, &tally);
    for (int32_t i = 0; i < count; ++i) {
      ASSERT_EQ(tally.runs[static_cast<size_t>(i)].load(), 1) << count << " tasks, task " << i;
    }
  }
}

// Both searches, one and two colours, and a two-colour diffusion, on threads and in turn: a
// picture of many bands with noise, so that changes reach across the bands' edges while the
// neighbours' bands run.
TEST(TaskThreads, HalftonesOnThreadsGiveTheDotsOfTheHalftonesInTurn) {
  const RunTasks run = TaskThreads();
  if (run == nullptr) GTEST_SKIP() << "no threads in this build";
  constexpr int32_t kWidth = 97;
  constexpr int32_t kHeight = 610;
  test::Noise noise(7);
  std::vector<float> cover(kWidth * kHeight);
  std::vector<float> mixes(3 * cover.size());
  for (size_t i = 0; i < cover.size(); ++i) {
    const float v = static_cast<float>(noise.Byte()) / 255.0f;
    cover[i] = 0.5f * v + 0.5f * static_cast<float>(i % kWidth) / kWidth;
    mixes[3 * i] = 100.0f * (1.0f - cover[i]);
    mixes[3 * i + 1] = 30.0f * v;
    mixes[3 * i + 2] = 25.0f * v;
  }
  const InkPoints inks{{{100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {29.9f, 80.1f, 67.2f}}};
  const auto dots = [&](RunTasks with) {
    std::vector<uint8_t> out(cover.size(), 0xAA);
    EXPECT_TRUE(PlaceDots(DotMethod::kSearch, cover.data(), kWidth, kWidth, kHeight, out.data(),
                          kWidth, with));
    return out;
  };
  const auto twoInks = [&](RunTasks with, DotMethod method) {
    std::vector<float> targets = mixes;
    std::vector<uint8_t> out(cover.size(), 0xAA);
    EXPECT_TRUE(PlaceInks(method, targets.data(), 3 * kWidth, kWidth, kHeight, inks, out.data(),
                          kWidth, with));
    return out;
  };
  EXPECT_EQ(dots(run), dots(nullptr));
  EXPECT_EQ(twoInks(run, DotMethod::kSearch), twoInks(nullptr, DotMethod::kSearch));
  // The two-colour diffusion follows the ranges down the picture as the threads mix them.
  EXPECT_EQ(twoInks(run, DotMethod::kJarvis), twoInks(nullptr, DotMethod::kJarvis));
}

}  // namespace
}  // namespace dedovezir::host
