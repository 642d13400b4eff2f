// Test-only fault points in the platform layer. Builds without DEDOVEZIR_FAULT_INJECTION
// (the shipped library) compile every check to a constant false.
#pragma once

#include <cstdint>

namespace dedovezir::fault {

enum class Point : int {
  Allocate,   // memory block allocation
  Lock,       // memory block lock
  OpenRead,   // opening the source file
  Read,       // reading the source file
  Create,     // creating the destination's temporary file
  Write,      // writing it (fails as a short write)
  Flush,      // flushing it to the disk before the rename
  Rename,     // renaming it over the destination
  Count
};

#if defined(DEDOVEZIR_FAULT_INJECTION)
// Makes the nth call (1 = the next one) at `point` on this thread fail; 0 disarms it.
void FailNth(Point point, uint32_t nth);
// Disarms every point and zeroes the call counters of this thread.
void Reset();
// Calls made at `point` on this thread since the last Reset.
uint32_t Calls(Point point);
// Counts the call and tells whether it is the one armed to fail.
bool ShouldFail(Point point);
#else
constexpr bool ShouldFail(Point) { return false; }
#endif

}  // namespace dedovezir::fault
