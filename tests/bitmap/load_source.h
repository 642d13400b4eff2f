// Loading a source file through LoadRgb24Image, keeping the status and the image's bytes and
// checking that the load left no block behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bitmap/loader.h"
#include "support/api_call.h"
#include "support/block_result.h"
#include "support/bmp_builder.h"
#include "support/files.h"

namespace dedovezir::test {

struct Loaded {
  int32_t status = -1;  // the load's status code; 0 when an image came back
  Bytes image;          // the returned block's bytes
  bool ok() const { return status == 0; }
};

inline Loaded LoadSourcePath(const std::string& path) {
  Loaded loaded;
  const BlockBalance balance;
  {
    BlockResult result = LoadRgb24Image(U16(path).c_str());
    loaded.status = ResultCode(result);
    platform::OwnedBlock image = result.Take();
    if (image) {
      EXPECT_EQ(loaded.status, 0) << path;
      EXPECT_FALSE(image.locked()) << path;
      const uint8_t* data = image.Lock();
      if (data != nullptr) loaded.image.assign(data, data + image.size());
    } else {
      EXPECT_NE(loaded.status, 0) << path;
    }
  }
  EXPECT_TRUE(balance.Balanced()) << path;
  return loaded;
}

inline Loaded LoadSourceBytes(const TempDir& dir, const Bytes& file) {
  const std::string path = dir.File("source.bmp");
  WriteFileBytes(path, file);
  return LoadSourcePath(path);
}

// A built image is exactly headers and rows, with the stored rows bottom-up.
inline void ExpectBuiltImageOfSize(const Loaded& loaded, int32_t width, int32_t height) {
  ASSERT_TRUE(loaded.ok()) << "status " << loaded.status;
  const size_t stride = (3 * static_cast<size_t>(width) + 3) & ~size_t{3};
  EXPECT_EQ(loaded.image.size(), 54 + stride * static_cast<size_t>(height));
  EXPECT_EQ(I32At(loaded.image, 18), width);
  EXPECT_EQ(I32At(loaded.image, 22), height);
}

}  // namespace dedovezir::test
