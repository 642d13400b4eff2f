#include "halftone/searched_dots.h"

#include <cstring>

#include "platform/memory_block.h"

namespace dedovezir {
namespace {

// How far the model's error of one pixel reaches: the filtered error of a change lands on the
// pixels within kReach either way (the autocorrelation of the model is a Gaussian of
// kModelSigma x sqrt 2, below 0.5 % of its peak beyond).
constexpr int32_t kReach = 6;
constexpr int32_t kSide = 2 * kReach + 1;

// Blocks of pixels whose trials a pass skips when nothing near them changed.
constexpr int32_t kBlock = 8;

constexpr uint8_t kOutside = 0xFF;

// e^x at compile time by halving x until it is small, the series, and squaring back: the
// compiler folds each operation with IEEE rounding, so every platform gets the same table.
constexpr double ConstExp(double x) {
  int halvings = 0;
  while (x < -0.0625 || x > 0.0625) {
    x /= 2.0;
    ++halvings;
  }
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k < 16; ++k) {
    term = term * x / k;
    sum += term;
  }
  while (halvings-- > 0) sum *= sum;
  return sum;
}

constexpr double kPi = 3.14159265358979323846264338327950288;

constexpr double ConstSqrt(double x) {
  double r = x > 1.0 ? x : 1.0;
  for (int i = 0; i < 60; ++i) r = 0.5 * (r + x / r);
  return r;
}

// The model's autocorrelation along one axis: a Gaussian of variance 2 sigma^2, sum 1.
struct Profile {
  float at[kSide];
};

constexpr Profile MakeProfile() {
  Profile p{};
  const double variance2 = 4.0 * kModelSigma * kModelSigma;
  const double scale = 1.0 / (2.0 * kModelSigma * ConstSqrt(kPi));
  for (int32_t d = -kReach; d <= kReach; ++d) {
    p.at[d + kReach] = static_cast<float>(scale * ConstExp(-static_cast<double>(d * d) / variance2));
  }
  return p;
}

constexpr Profile kProfile = MakeProfile();

// The two-dimensional autocorrelation, kernel[dy][dx] = profile[dy] x profile[dx].
struct Kernel {
  float at[kSide][kSide];
};

constexpr Kernel MakeKernel() {
  Kernel k{};
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) k.at[y][x] = kProfile.at[y] * kProfile.at[x];
  }
  return k;
}

constexpr Kernel kKernel = MakeKernel();
constexpr float kCentre = kKernel.at[kReach][kReach];

constexpr int32_t kNeighbourX[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int32_t kNeighbourY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

template <int32_t C, int32_t K>
struct Search {
  float ink[K][C];
  // change[a][b]: the ink of b less that of a, and its squared length.
  float change[K][K][C];
  float length2[K][K];
  // 2 |d|^2 (centre - kernel at the neighbour), per pair and neighbour.
  float swapCost[K][K][8];

  int32_t width, height;
  size_t indexStride;  // width + 2
  size_t errorStride;  // C x (width + 2 kReach)
  uint8_t* index;      // pixel (x, y) at index + (y + 1) indexStride + x + 1
  float* error;        // pixel (x, y) at error + (y + kReach) errorStride + C (x + kReach)
  int32_t blocksAcross, blocksDown;
  uint8_t* dirty;      // this pass's blocks to visit
  uint8_t* nextDirty;  // the next pass's

  void Prepare() {
    for (int32_t a = 0; a < K; ++a) {
      for (int32_t b = 0; b < K; ++b) {
        float n2 = 0.0f;
        for (int32_t c = 0; c < C; ++c) {
          change[a][b][c] = ink[b][c] - ink[a][c];
          n2 += change[a][b][c] * change[a][b][c];
        }
        length2[a][b] = n2;
        for (int32_t o = 0; o < 8; ++o) {
          swapCost[a][b][o] =
              2.0f * n2 * (kCentre - kKernel.at[kReach + kNeighbourY[o]][kReach + kNeighbourX[o]]);
        }
      }
    }
  }

  uint8_t* IndexAt(int32_t x, int32_t y) const {
    return index + static_cast<size_t>(y + 1) * indexStride + static_cast<size_t>(x + 1);
  }
  float* ErrorAt(int32_t x, int32_t y) const {
    return error + static_cast<size_t>(y + kReach) * errorStride +
           static_cast<size_t>(C) * static_cast<size_t>(x + kReach);
  }

  // Adds d x kernel around (x, y) to the filtered error.
  void Spread(int32_t x, int32_t y, const float d[C]) {
    float* base = ErrorAt(x - kReach, y - kReach);
    for (int32_t dy = 0; dy < kSide; ++dy) {
      float* row = base + static_cast<size_t>(dy) * errorStride;
      const float* k = kKernel.at[dy];
      for (int32_t dx = 0; dx < kSide; ++dx) {
        for (int32_t c = 0; c < C; ++c) row[C * dx + c] += d[c] * k[dx];
      }
    }
  }

  void MarkNear(int32_t x, int32_t y) {
    const int32_t reach = kReach + 1;
    const int32_t bx0 = x - reach < 0 ? 0 : (x - reach) / kBlock;
    const int32_t by0 = y - reach < 0 ? 0 : (y - reach) / kBlock;
    const int32_t bx1 = (x + reach) / kBlock < blocksAcross ? (x + reach) / kBlock : blocksAcross - 1;
    const int32_t by1 = (y + reach) / kBlock < blocksDown ? (y + reach) / kBlock : blocksDown - 1;
    for (int32_t by = by0; by <= by1; ++by) {
      std::memset(nextDirty + static_cast<size_t>(by) * static_cast<size_t>(blocksAcross) + bx0, 1,
                  static_cast<size_t>(bx1 - bx0 + 1));
    }
  }

  // The best trial at (x, y); true when it was made.
  bool Visit(int32_t x, int32_t y) {
    uint8_t* here = IndexAt(x, y);
    const uint8_t current = *here;
    const float* e = ErrorAt(x, y);
    float best = 0.0f;
    int32_t bestInk = -1;
    int32_t bestNeighbour = -1;
    for (int32_t k = 0; k < K; ++k) {
      if (k == current) continue;
      float dot = 0.0f;
      for (int32_t c = 0; c < C; ++c) dot += change[current][k][c] * e[c];
      const float gain = 2.0f * dot + length2[current][k] * kCentre;
      if (gain < best) {
        best = gain;
        bestInk = k;
        bestNeighbour = -1;
      }
    }
    for (int32_t o = 0; o < 8; ++o) {
      const uint8_t* there = here + kNeighbourY[o] * static_cast<ptrdiff_t>(indexStride) + kNeighbourX[o];
      const uint8_t k = *there;
      if (k == current || k == kOutside) continue;
      const float* f = e + kNeighbourY[o] * static_cast<ptrdiff_t>(errorStride) + C * kNeighbourX[o];
      float dot = 0.0f;
      for (int32_t c = 0; c < C; ++c) dot += change[current][k][c] * (e[c] - f[c]);
      const float gain = 2.0f * dot + swapCost[current][k][o];
      if (gain < best) {
        best = gain;
        bestInk = k;
        bestNeighbour = o;
      }
    }
    if (bestInk < 0) return false;
    // A gain within rounding of zero is no gain: it could undo itself on the next pass.
    if (!(best < -1e-4f * kCentre * length2[current][bestInk])) return false;
    const float* d = change[current][bestInk];
    *here = static_cast<uint8_t>(bestInk);
    Spread(x, y, d);
    MarkNear(x, y);
    if (bestNeighbour >= 0) {
      const int32_t nx = x + kNeighbourX[bestNeighbour];
      const int32_t ny = y + kNeighbourY[bestNeighbour];
      *IndexAt(nx, ny) = current;
      float back[C];
      for (int32_t c = 0; c < C; ++c) back[c] = -d[c];
      Spread(nx, ny, back);
      MarkNear(nx, ny);
    }
    return true;
  }
};

// Scratch of one search: the index plane with a margin of kOutside, the filtered error with
// a margin of kReach, one ring of kSide rows for its first filtering, and two block maps.
struct Layout {
  uint64_t index, error, ring, dirty, nextDirty, total;
};

uint64_t AlignUp(uint64_t n) { return (n + 63) & ~uint64_t{63}; }

template <int32_t C>
Layout LayoutFor(int32_t width, int32_t height, int32_t blocksAcross, int32_t blocksDown) {
  Layout l{};
  const uint64_t w = static_cast<uint64_t>(width);
  const uint64_t h = static_cast<uint64_t>(height);
  const uint64_t blocks = static_cast<uint64_t>(blocksAcross) * static_cast<uint64_t>(blocksDown);
  uint64_t at = 0;
  l.index = at;
  at = AlignUp(at + (w + 2) * (h + 2));
  l.error = at;
  at = AlignUp(at + sizeof(float) * C * (w + 2 * kReach) * (h + 2 * kReach));
  l.ring = at;
  at = AlignUp(at + sizeof(float) * C * w * kSide);
  l.dirty = at;
  at = AlignUp(at + blocks);
  l.nextDirty = at;
  at = AlignUp(at + blocks);
  l.total = at;
  return l;
}

template <int32_t C, int32_t K>
bool Refine(const float* targets, size_t targetStride, int32_t width, int32_t height,
            const float (&ink)[K][C], uint8_t* out, size_t outStride) {
  if (width <= 0 || height <= 0) return true;
  Search<C, K> s{};
  for (int32_t k = 0; k < K; ++k) {
    for (int32_t c = 0; c < C; ++c) s.ink[k][c] = ink[k][c];
  }
  s.Prepare();
  s.width = width;
  s.height = height;
  s.blocksAcross = (width + kBlock - 1) / kBlock;
  s.blocksDown = (height + kBlock - 1) / kBlock;
  const Layout layout = LayoutFor<C>(width, height, s.blocksAcross, s.blocksDown);
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(layout.total);
  if (!block || block.Lock() == nullptr) return false;
  uint8_t* base = block.data();
  s.indexStride = static_cast<size_t>(width) + 2;
  s.errorStride = static_cast<size_t>(C) * (static_cast<size_t>(width) + 2 * kReach);
  s.index = base + layout.index;
  s.error = reinterpret_cast<float*>(base + layout.error);
  s.dirty = base + layout.dirty;
  s.nextDirty = base + layout.nextDirty;
  float* ring = reinterpret_cast<float*>(base + layout.ring);
  const size_t rowFloats = static_cast<size_t>(C) * static_cast<size_t>(width);

  std::memset(s.index, kOutside, layout.error - layout.index);
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(s.IndexAt(0, y), out + static_cast<size_t>(y) * outStride, static_cast<size_t>(width));
  }

  // The filtered error of the start: the error of each pixel through the profile along x
  // into the ring, then along y.
  int32_t filteredRows = 0;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t needed = y + kReach < height ? y + kReach : height - 1;
    for (; filteredRows <= needed; ++filteredRows) {
      const int32_t r = filteredRows;
      float* into = ring + static_cast<size_t>(r % kSide) * rowFloats;
      const float* t = targets + static_cast<size_t>(r) * targetStride;
      const uint8_t* idx = s.IndexAt(0, r);
      for (int32_t x = 0; x < width; ++x) {
        float sum[C] = {};
        const int32_t from = x - kReach < 0 ? 0 : x - kReach;
        const int32_t to = x + kReach < width ? x + kReach : width - 1;
        for (int32_t n = from; n <= to; ++n) {
          const float w = kProfile.at[n - x + kReach];
          for (int32_t c = 0; c < C; ++c) {
            float target = t[C * n + c];
            if constexpr (C == 1) target = target < 0.0f ? 0.0f : target > 1.0f ? 1.0f : target;
            sum[c] += w * (ink[idx[n]][c] - target);
          }
        }
        for (int32_t c = 0; c < C; ++c) into[C * x + c] = sum[c];
      }
    }
    float* e = s.ErrorAt(0, y);
    const int32_t from = y - kReach < 0 ? 0 : y - kReach;
    const int32_t to = y + kReach < height ? y + kReach : height - 1;
    for (int32_t r = from; r <= to; ++r) {
      const float w = kProfile.at[r - y + kReach];
      const float* row = ring + static_cast<size_t>(r % kSide) * rowFloats;
      for (size_t i = 0; i < rowFloats; ++i) e[i] += w * row[i];
    }
  }

  std::memset(s.nextDirty, 1, static_cast<size_t>(s.blocksAcross) * static_cast<size_t>(s.blocksDown));
  for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
    uint8_t* swap = s.dirty;
    s.dirty = s.nextDirty;
    s.nextDirty = swap;
    std::memset(s.nextDirty, 0, static_cast<size_t>(s.blocksAcross) * static_cast<size_t>(s.blocksDown));
    int64_t changes = 0;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* blocks = s.dirty + static_cast<size_t>(y / kBlock) * static_cast<size_t>(s.blocksAcross);
      for (int32_t bx = 0; bx < s.blocksAcross; ++bx) {
        if (!blocks[bx]) continue;
        const int32_t end = (bx + 1) * kBlock < width ? (bx + 1) * kBlock : width;
        for (int32_t x = bx * kBlock; x < end; ++x) changes += s.Visit(x, y) ? 1 : 0;
      }
    }
    if (changes == 0) break;
  }

  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(out + static_cast<size_t>(y) * outStride, s.IndexAt(0, y), static_cast<size_t>(width));
  }
  return true;
}

}  // namespace

bool SearchDots(const float* cover, size_t coverStride, int32_t width, int32_t height,
                uint8_t* dots, size_t dotStride) {
  const float ink[2][1] = {{0.0f}, {1.0f}};
  return Refine<1, 2>(cover, coverStride, width, height, ink, dots, dotStride);
}

bool SearchInks(const float* targets, size_t targetStride, int32_t width, int32_t height,
                const InkPoints& points, uint8_t* inks, size_t inkStride) {
  float ink[3][3];
  for (int32_t k = 0; k < 3; ++k) {
    for (int32_t c = 0; c < 3; ++c) ink[k][c] = points.point[k][c];
  }
  return Refine<3, 3>(targets, targetStride, width, height, ink, inks, inkStride);
}

}  // namespace dedovezir
