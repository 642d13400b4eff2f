/*
 * Records the instance at attach; returning zero there would fail the DLL's loading.
 */
#include "api/module_state.h"

namespace dedovezir {

void* moduleInstance = nullptr;

int32_t OnEntryNotification(void* instance, uint32_t reason) {
  if (reason == kDllProcessAttach) moduleInstance = instance;
  return 1;
}

}  // namespace dedovezir
