#pragma once

#include <cstdint>

#include "api/logo_api.h"
#include "platform/memory_block.h"

namespace dedovezir {

// Compares every pixel of the locked 24-bit bitmap `image` (54-byte header whose biWidth,
// biHeight and bfOffBits describe its rows) with the key colours and returns the unlocked
// 1-bit (pixelFormat 2) or 8-bit output file image, or an empty block with
// LOGOIMG_ERR_MEMORY in lastStatus.
platform::OwnedBlock BuildKeyedBitmap(const LogoImgParam& param, const uint8_t* image);

}  // namespace dedovezir
