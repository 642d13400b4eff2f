// Reading and setting lastStatus from tests. GCC's null check misfires on a reference bound to
// a thread-local whose offset the linker has resolved to zero (EXPECT_EQ binds references), so
// tests go through these instead of naming the variable in an assertion.
#pragma once

#include <cstdint>

#include "api/module_state.h"

namespace dedovezir::test {

__attribute__((noinline, no_sanitize("null"))) inline int32_t LastStatus() {
  return lastStatus;
}

__attribute__((noinline, no_sanitize("null"))) inline void SetLastStatus(int32_t status) {
  lastStatus = status;
}

}  // namespace dedovezir::test
