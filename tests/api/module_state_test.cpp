#include "api/module_state.h"

#include <gtest/gtest.h>

namespace dedovezir {
namespace {

TEST(EntryNotification, SucceedsForEveryReasonAndStoresTheInstanceOnProcessAttach) {
  int instance = 0;
  int other = 0;
  moduleInstance = nullptr;
  EXPECT_EQ(OnEntryNotification(&instance, 1), 1);  // process attach
  EXPECT_EQ(moduleInstance, &instance);
  for (const uint32_t reason : {0u, 2u, 3u}) {  // process detach, thread attach and detach
    EXPECT_EQ(OnEntryNotification(&other, reason), 1);
    EXPECT_EQ(moduleInstance, &instance);
  }
}

}  // namespace
}  // namespace dedovezir
