// Deterministic noise for test pictures: the same seed gives the same bytes on every
// platform and run.
#pragma once

#include <cstdint>

namespace dedovezir::test {

class Noise {
 public:
  explicit Noise(uint32_t seed) : seed_(seed) {}
  // The next byte: a linear congruential step, its bits 16 to 23.
  uint8_t Byte() {
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed_ >> 16);
  }

 private:
  uint32_t seed_;
};

}  // namespace dedovezir::test
