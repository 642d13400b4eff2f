#pragma once

#include <cstdint>

namespace dedovezir {

// Turns a 24-bit pixel area (stride 3 x width + 3, two low bits cleared) into a LevelImage of
// grey levels 0 (black) to 15 (white) over the start of the same area, rows (width + 3) & ~3
// apart.
void QuantizeGrey(int32_t width, int32_t height, uint8_t* pixels);

}  // namespace dedovezir
