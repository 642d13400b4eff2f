#include "bitmap/loader.h"

namespace dedovezir {

bool HasBitmapExtension(const PathChar* path) {
  if (path == nullptr) return false;
  // The last component starts after the last slash or backslash, and after a leading drive
  // letter with its colon.
  const PathChar* component = path;
  if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':') {
    component = path + 2;
  }
  const PathChar* end = component;
  for (; *end != 0; ++end) {
    if (*end == '/' || *end == '\\') component = end + 1;
  }
  const PathChar* dot = nullptr;
  for (const PathChar* p = component; p != end; ++p) {
    if (*p == '.') dot = p;
  }
  if (dot == nullptr || end - dot != 4) return false;
  constexpr char kExtension[] = ".bmp";
  for (int i = 0; i < 4; ++i) {
    PathChar unit = dot[i];
    if (unit >= 'A' && unit <= 'Z') unit = static_cast<PathChar>(unit - 'A' + 'a');
    if (unit != static_cast<PathChar>(kExtension[i])) return false;
  }
  return true;
}

}  // namespace dedovezir
