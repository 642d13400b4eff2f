#include "platform/fault_injection.h"

#if defined(DEDOVEZIR_FAULT_INJECTION)
namespace dedovezir::fault {
namespace {
constexpr int kPoints = static_cast<int>(Point::Count);
struct State {
  uint32_t calls[kPoints] = {};
  uint32_t failAt[kPoints] = {};  // absolute call number that fails, 0 = none
};
// Per thread, so tests that overlap calls on several threads do not disturb each other.
thread_local State state;
}  // namespace

void FailNth(Point point, uint32_t nth) {
  const int i = static_cast<int>(point);
  state.failAt[i] = nth == 0 ? 0 : state.calls[i] + nth;
}

void Reset() { state = State{}; }

uint32_t Calls(Point point) { return state.calls[static_cast<int>(point)]; }

bool ShouldFail(Point point) {
  const int i = static_cast<int>(point);
  ++state.calls[i];
  if (state.failAt[i] != 0 && state.calls[i] == state.failAt[i]) {
    state.failAt[i] = 0;
    return true;
  }
  return false;
}
}  // namespace dedovezir::fault
#endif
