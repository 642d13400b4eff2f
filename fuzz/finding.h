// What a failed check of a fuzz target does. Without a handler (the fuzz targets) it prints
// what failed and aborts, and libFuzzer keeps the input. The crasher replay test sets a handler
// that throws, so that a kept input fails its own test instead of ending the test program.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace dedovezir::fuzz {

inline void (*findingHandler)(const char* what) = nullptr;

[[noreturn]] inline void Finding(const char* what) {
  if (findingHandler != nullptr) findingHandler(what);
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Finding(what);
}

}  // namespace dedovezir::fuzz
