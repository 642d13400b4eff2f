// The library's entry notification on Windows.
#include <windows.h>

#include "api/module_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  return dedovezir::OnEntryNotification(instance, reason);
}
