// Tasks side by side on threads of their own, for the stages that take a RunTasks
// (halftone/tone_dots.h). Where the build has no threads (WebAssembly, Windows), or one
// processor, it is null and the tasks run one after another: the same bytes either way.
#pragma once

#include "halftone/tone_dots.h"

namespace dedovezir::host {

// The runner, or null. It starts at most kMaxTaskThreads - 1 threads beside the caller's for
// each call, and runs the tasks a thread cannot be had for on the caller's.
RunTasks TaskThreads();

inline constexpr unsigned kMaxTaskThreads = 8;

}  // namespace dedovezir::host
