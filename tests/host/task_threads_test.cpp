// The runner of side-by-side tasks: every task once, whatever the count, and none left
// running when it returns. Null where the build has no threads, which the stages take as
// "one after another".
#include "host/task_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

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

}  // namespace
}  // namespace dedovezir::host
