// State that outlives a call: the status recorded by inner stages, and the module handle.
#pragma once

#include <cstdint>

namespace dedovezir {

// Why the last inner stage returned nothing, or the writer's result. Per thread, so calls on
// different threads may overlap.
extern thread_local int32_t lastStatus;

// The module instance handle stored at process attach (nothing reads it afterwards).
extern void* moduleInstance;

constexpr uint32_t kDllProcessAttach = 1;

// The entry notification: stores the instance on process attach, succeeds for every reason.
int32_t OnEntryNotification(void* instance, uint32_t reason);

}  // namespace dedovezir
