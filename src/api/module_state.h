// The only state that outlives a call: the module handle.
#pragma once

#include <cstdint>

namespace dedovezir {

// The module instance handle stored at process attach (nothing reads it afterwards).
extern void* moduleInstance;

constexpr uint32_t kDllProcessAttach = 1;

// The entry notification: stores the instance on process attach, succeeds for every reason.
int32_t OnEntryNotification(void* instance, uint32_t reason);

}  // namespace dedovezir
