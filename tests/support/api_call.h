// Calling the exports with UTF-8 paths, and checking that a call left no block behind.
#pragma once

#include <string>

#include "api/logo_api.h"
#include "platform/fault_injection.h"
#include "platform/memory_block.h"
#include "support/files.h"

namespace dedovezir::test {

using ExportFn = int32_t(LOGOIMG_CALL*)(const LogoImgPathChar*, const LogoImgParam*,
                                        const LogoImgPathChar*);

inline int32_t Call(ExportFn fn, const std::string& source, const LogoImgParam& param,
                    const std::string& destination) {
  const auto s = U16(source);
  const auto d = U16(destination);
  return fn(s.c_str(), &param, d.c_str());
}

// A record for the extraction: the fields it reads, everything else zero.
inline LogoImgParam ExtractParam(int32_t width, int32_t height, uint32_t pixelFormat,
                                 int32_t colorCount, const uint32_t* colors) {
  LogoImgParam param{};
  param.width = width;
  param.height = height;
  param.colorCount = colorCount;
  param.colors = colors;
  param.pixelFormat = pixelFormat;
  return param;
}

// Live and locked block counts before a call, compared after it.
struct BlockBalance {
  int64_t live = platform::LiveBlockCount();
  int64_t locked = platform::LockedBlockCount();
  bool Balanced() const {
    return platform::LiveBlockCount() == live && platform::LockedBlockCount() == locked;
  }
};

}  // namespace dedovezir::test
