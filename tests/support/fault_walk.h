// The fault walk of a road through the memory blocks: every allocation and every lock it
// makes fails once in turn.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/fault_injection.h"
#include "support/api_call.h"

namespace dedovezir::test {

// For each fault point and each of its calls in turn: `prepare()` (not armed), then that call
// armed to fail and `attempt(prepared)`, which checks the failure it gives and returns whether
// the run failed. A run fails exactly when its armed fault fired, and no block outlives it;
// the walk of a point ends with the first run whose fault did not fire.
template <typename Prepare, typename Attempt>
void WalkEveryFailedBlock(Prepare prepare, Attempt attempt) {
  for (const fault::Point point : {fault::Point::Allocate, fault::Point::Lock}) {
    for (uint32_t nth = 1;; ++nth) {
      SCOPED_TRACE(std::to_string(static_cast<int>(point)) + " #" + std::to_string(nth));
      const BlockBalance balance;
      auto prepared = prepare();
      fault::Reset();
      fault::FailNth(point, nth);
      const bool failed = attempt(std::move(prepared));
      const bool fired = fault::Calls(point) >= nth;
      fault::Reset();
      EXPECT_TRUE(balance.Balanced());
      EXPECT_EQ(failed, fired);
      if (!fired) break;
    }
  }
}

// The same with nothing to prepare.
template <typename Attempt>
void WalkEveryFailedBlock(Attempt attempt) {
  WalkEveryFailedBlock([] { return 0; }, [&](int) { return attempt(); });
}

}  // namespace dedovezir::test
