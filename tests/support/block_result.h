// A stage's result in assertions: its status as the exported code, so that it compares with the
// LOGOIMG_* codes of the tables and prints as a number.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "api/status_code.h"
#include "platform/block_result.h"

namespace dedovezir::test {

// The result's code; also checks that a result holds a block exactly when it succeeded.
inline int32_t ResultCode(const BlockResult& result) {
  EXPECT_EQ(static_cast<bool>(result), result.status() == Status::Success);
  return StatusCode(result.status());
}

}  // namespace dedovezir::test
