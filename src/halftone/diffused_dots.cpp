#include "halftone/diffused_dots.h"

#include <cstring>

#include "platform/memory_block.h"

namespace dedovezir {
namespace {

struct Tap {
  int32_t dx;  // in the direction of the row
  int32_t dy;  // rows below
  float weight;
};

struct FloydSteinberg {
  static constexpr int32_t kRows = 2;
  static constexpr Tap kTaps[] = {
      {1, 0, 7.0f / 16}, {-1, 1, 3.0f / 16}, {0, 1, 5.0f / 16}, {1, 1, 1.0f / 16}};
};

struct Atkinson {
  static constexpr int32_t kRows = 3;
  static constexpr Tap kTaps[] = {{1, 0, 1.0f / 8},  {2, 0, 1.0f / 8}, {-1, 1, 1.0f / 8},
                                  {0, 1, 1.0f / 8},  {1, 1, 1.0f / 8}, {0, 2, 1.0f / 8}};
};

struct Jarvis {
  static constexpr int32_t kRows = 3;
  static constexpr Tap kTaps[] = {
      {1, 0, 7.0f / 48},  {2, 0, 5.0f / 48},  {-2, 1, 3.0f / 48}, {-1, 1, 5.0f / 48},
      {0, 1, 7.0f / 48},  {1, 1, 5.0f / 48},  {2, 1, 3.0f / 48},  {-2, 2, 1.0f / 48},
      {-1, 2, 3.0f / 48}, {0, 2, 5.0f / 48},  {1, 2, 3.0f / 48},  {2, 2, 1.0f / 48}};
};

// Error rows: width + 4 entries of C floats, pixel x at entry x + 2.
constexpr int32_t kMargin = 2;

template <int32_t C>
size_t RowFloats(int32_t width) {
  return static_cast<size_t>(C) * (static_cast<size_t>(width) + 2 * kMargin);
}

// The inks of one diffusion: C channels each, K of them.
template <int32_t C, int32_t K>
struct Inks {
  float point[K][C];
};

template <int32_t C, int32_t K>
uint8_t Nearest(const Inks<C, K>& inks, const float v[C]) {
  if constexpr (C == 1) {
    return v[0] >= 0.5f ? 1 : 0;
  } else {
    uint8_t best = 0;
    float bestDistance = 0.0f;
    for (int32_t k = 0; k < K; ++k) {
      float distance = 0.0f;
      for (int32_t c = 0; c < C; ++c) {
        const float d = v[c] - inks.point[k][c];
        distance += d * d;
      }
      if (k == 0 || distance < bestDistance) {
        best = static_cast<uint8_t>(k);
        bestDistance = distance;
      }
    }
    return best;
  }
}

template <class Kernel>
constexpr float KernelTotal() {
  float total = 0.0f;
  for (const Tap& tap : Kernel::kTaps) total += tap.weight;
  return total;
}

template <class Kernel, int32_t C, int32_t K>
struct Diffuser {
  const Inks<C, K>& inks;
  int32_t width;
  int32_t height;
  float* rows[Kernel::kRows];  // rows[k]: errors for the row k below the current one

  // The row at `y`, direction Dir (+1 left to right, -1 right to left).
  template <int32_t Dir>
  void Row(int32_t y, const float* targets, uint8_t* out) {
    const bool lastRows = y + Kernel::kRows - 1 >= height;
    for (int32_t i = 0; i < width; ++i) {
      const int32_t x = Dir > 0 ? i : width - 1 - i;
      float* here = rows[0] + C * (x + kMargin);
      float v[C];
      if constexpr (C == 1) {
        const float t = targets[x];
        v[0] = (t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t) + here[0];
      } else {
        for (int32_t c = 0; c < C; ++c) v[c] = targets[C * x + c] + here[c];
      }
      const uint8_t q = Nearest(inks, v);
      out[x] = q;
      float e[C];
      for (int32_t c = 0; c < C; ++c) e[c] = v[c] - inks.point[q][c];
      if (!lastRows && x >= kMargin && x < width - kMargin) {
        for (const Tap& tap : Kernel::kTaps) {
          float* to = rows[tap.dy] + C * (x + Dir * tap.dx + kMargin);
          for (int32_t c = 0; c < C; ++c) to[c] += tap.weight * e[c];
        }
      } else {
        Spread<Dir>(x, y, e);
      }
    }
  }

  // An error near an edge: what the kernel would carry past the left or right edge goes to
  // the neighbours inside the columns, in their proportions. Past the last row it is dropped
  // (there is nothing left to correct), except in a picture of one row, where the row itself
  // carries all of it.
  template <int32_t Dir>
  void Spread(int32_t x, int32_t y, const float e[C]) {
    float inside = 0.0f;
    for (const Tap& tap : Kernel::kTaps) {
      const int32_t to = x + Dir * tap.dx;
      if (to >= 0 && to < width && (height > 1 || tap.dy == 0)) inside += tap.weight;
    }
    if (!(inside > 0.0f)) return;
    const float scale = KernelTotal<Kernel>() / inside;
    for (const Tap& tap : Kernel::kTaps) {
      const int32_t to = x + Dir * tap.dx;
      if (to < 0 || to >= width || y + tap.dy >= height) continue;
      float* entry = rows[tap.dy] + C * (to + kMargin);
      const float w = tap.weight * scale;
      for (int32_t c = 0; c < C; ++c) entry[c] += w * e[c];
    }
  }
};

template <class Kernel, int32_t C, int32_t K>
bool Diffuse(const float* targets, size_t targetStride, int32_t width, int32_t height,
             const Inks<C, K>& inks, uint8_t* out, size_t outStride) {
  if (width <= 0 || height <= 0) return true;
  const size_t rowFloats = RowFloats<C>(width);
  platform::OwnedBlock block =
      platform::OwnedBlock::Allocate(sizeof(float) * rowFloats * Kernel::kRows);
  if (!block || block.Lock() == nullptr) return false;
  Diffuser<Kernel, C, K> diffuser{inks, width, height, {}};
  for (int32_t k = 0; k < Kernel::kRows; ++k) {
    diffuser.rows[k] = reinterpret_cast<float*>(block.data()) + rowFloats * k;
  }
  for (int32_t y = 0; y < height; ++y) {
    const float* row = targets + static_cast<size_t>(y) * targetStride;
    uint8_t* outRow = out + static_cast<size_t>(y) * outStride;
    if (y % 2 == 0) {
      diffuser.template Row<1>(y, row, outRow);
    } else {
      diffuser.template Row<-1>(y, row, outRow);
    }
    // The row just done becomes the farthest below, empty.
    float* done = diffuser.rows[0];
    for (int32_t k = 0; k + 1 < Kernel::kRows; ++k) diffuser.rows[k] = diffuser.rows[k + 1];
    diffuser.rows[Kernel::kRows - 1] = done;
    std::memset(done, 0, sizeof(float) * rowFloats);
  }
  return true;
}

template <int32_t C, int32_t K>
bool DiffuseWith(DiffusionKernel kernel, const float* targets, size_t targetStride,
                 int32_t width, int32_t height, const Inks<C, K>& inks, uint8_t* out,
                 size_t outStride) {
  switch (kernel) {
    case DiffusionKernel::kFloydSteinberg:
      return Diffuse<FloydSteinberg>(targets, targetStride, width, height, inks, out, outStride);
    case DiffusionKernel::kAtkinson:
      return Diffuse<Atkinson>(targets, targetStride, width, height, inks, out, outStride);
    case DiffusionKernel::kJarvis:
      return Diffuse<Jarvis>(targets, targetStride, width, height, inks, out, outStride);
  }
  return false;
}

}  // namespace

bool DiffuseDots(DiffusionKernel kernel, const float* cover, size_t coverStride, int32_t width,
                 int32_t height, uint8_t* dots, size_t dotStride) {
  const Inks<1, 2> inks{{{0.0f}, {1.0f}}};
  return DiffuseWith(kernel, cover, coverStride, width, height, inks, dots, dotStride);
}

bool DiffuseInks(DiffusionKernel kernel, const float* targets, size_t targetStride,
                 int32_t width, int32_t height, const InkPoints& points, uint8_t* inks,
                 size_t inkStride) {
  Inks<3, 3> three{};
  for (int32_t k = 0; k < 3; ++k) {
    for (int32_t c = 0; c < 3; ++c) three.point[k][c] = points.point[k][c];
  }
  return DiffuseWith(kernel, targets, targetStride, width, height, three, inks, inkStride);
}

}  // namespace dedovezir
