#include "halftone/searched_dots.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "halftone/ink_trials.h"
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

// Marks for the next pass every block within reach of a change at (x, y).
void MarkBlocksNear(uint8_t* dirty, int32_t blocksAcross, int32_t blocksDown, int32_t x,
                    int32_t y) {
  const int32_t reach = kReach + 1;
  const int32_t bx0 = x - reach < 0 ? 0 : (x - reach) / kBlock;
  const int32_t by0 = y - reach < 0 ? 0 : (y - reach) / kBlock;
  const int32_t bx1 = (x + reach) / kBlock < blocksAcross ? (x + reach) / kBlock : blocksAcross - 1;
  const int32_t by1 = (y + reach) / kBlock < blocksDown ? (y + reach) / kBlock : blocksDown - 1;
  for (int32_t by = by0; by <= by1; ++by) {
    std::memset(dirty + static_cast<size_t>(by) * static_cast<size_t>(blocksAcross) + bx0, 1,
                static_cast<size_t>(bx1 - bx0 + 1));
  }
}

// visit(begin, end) for the pixel columns of each run of dirty blocks in a row of blocks, so
// that a search screens a run at once.
template <class Visit>
void ForEachDirtyRun(const uint8_t* blocks, int32_t blocksAcross, int32_t width, Visit&& visit) {
  for (int32_t bx = 0; bx < blocksAcross; ++bx) {
    if (!blocks[bx]) continue;
    int32_t runEnd = bx + 1;
    while (runEnd < blocksAcross && blocks[runEnd]) ++runEnd;
    visit(bx * kBlock, runEnd * kBlock < width ? runEnd * kBlock : width);
    bx = runEnd;
  }
}

// The first x in [from, stop) whose hint is set, or stop: eight hints at a time while none
// is, as most pixels have no trial worth making.
int32_t NextHint(const uint8_t* hint, int32_t from, int32_t stop) {
  int32_t x = from;
  while (x + 8 <= stop) {
    uint64_t eight;
    std::memcpy(&eight, hint + x, sizeof eight);
    if (eight != 0) break;
    x += 8;
  }
  while (x < stop && !hint[x]) ++x;
  return x;
}

// A search's pass over rows [first, end): each run of dirty blocks of a row is screened at
// once, then its candidates are visited; after a change at x, the pixels up to x + rescreen
// (its reach on the screen) are screened again. The changes made.
template <class Search>
int64_t SearchRows(Search& s, int32_t first, int32_t end, uint8_t* hint, int32_t rescreen) {
  int64_t changes = 0;
  for (int32_t y = first; y < end; ++y) {
    const uint8_t* blocks =
        s.dirty + static_cast<size_t>(y / kBlock) * static_cast<size_t>(s.blocksAcross);
    ForEachDirtyRun(blocks, s.blocksAcross, s.width, [&](int32_t begin, int32_t stop) {
      s.Screen(y, begin, stop, hint);
      for (int32_t x = NextHint(hint, begin, stop); x < stop; x = NextHint(hint, x + 1, stop)) {
        if (!s.Visit(x, y)) continue;
        ++changes;
        const int32_t until = x + rescreen < stop ? x + rescreen : stop;
        s.Screen(y, x + 1, until, hint);
      }
    });
  }
  return changes;
}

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
// A gain within rounding of zero (a ten-thousandth of a change's own weight) is no gain: it
// could undo itself on the next pass.
constexpr float kTolerance = 1e-4f * kCentre;

// The kernel with each weight twice, for errors kept as pairs of floats.
constexpr int32_t kPairs = 2 * kSide;
struct PairKernel {
  float at[kSide][kPairs];
};

constexpr PairKernel MakePairKernel() {
  PairKernel k{};
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t i = 0; i < kPairs; ++i) k.at[y][i] = kKernel.at[y][i / 2];
  }
  return k;
}

constexpr PairKernel kPairKernel = MakePairKernel();

template <int32_t C, int32_t K>
struct Search {
  // The index of the margin around the picture: one past the inks, with tables that make any
  // swap with it cost more than it could gain.
  static constexpr uint8_t kOutside = static_cast<uint8_t>(K);
  static constexpr int32_t kIndices = K + 1;

  float ink[K][C];
  // change[a][b]: the ink of b less that of a, and its squared length (zero where a or b is
  // the margin, or a is b).
  float change[kIndices][kIndices][C];
  float length2[kIndices][kIndices];
  // 2 |d|^2 (centre - kernel at the neighbour), per pair and neighbour; infinite towards the
  // margin.
  float swapCost[kIndices][kIndices][8];

  int32_t width, height;
  size_t indexStride;  // width + 2
  size_t errorStride;  // C x (width + 2 kReach)
  uint8_t* index;      // pixel (x, y) at index + (y + 1) indexStride + x + 1
  float* error;        // pixel (x, y) at error + (y + kReach) errorStride + C (x + kReach)
  int32_t blocksAcross, blocksDown;
  uint8_t* dirty;      // this pass's blocks to visit
  uint8_t* nextDirty;  // the next pass's

  void Prepare() {
    for (int32_t a = 0; a < kIndices; ++a) {
      for (int32_t b = 0; b < kIndices; ++b) {
        const bool inks = a < K && b < K;
        float n2 = 0.0f;
        for (int32_t c = 0; c < C; ++c) {
          change[a][b][c] = inks ? ink[b][c] - ink[a][c] : 0.0f;
          n2 += change[a][b][c] * change[a][b][c];
        }
        length2[a][b] = n2;
        for (int32_t o = 0; o < 8; ++o) {
          swapCost[a][b][o] =
              inks ? 2.0f * n2 *
                         (kCentre - kKernel.at[kReach + kNeighbourY[o]][kReach + kNeighbourX[o]])
                   : std::numeric_limits<float>::infinity();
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

  // Adds d x kernel around (x, y) to the filtered error: each row's floats as one run, the
  // change and the kernel laid out as the pixels' pairs are, so that the run is vectorised.
  void Spread(int32_t x, int32_t y, const float d[C]) {
    static_assert(C == 2);
    float pair[kPairs];
    for (int32_t i = 0; i < kPairs; ++i) pair[i] = d[i % C];
    float* base = ErrorAt(x - kReach, y - kReach);
    for (int32_t dy = 0; dy < kSide; ++dy) {
      float* row = base + static_cast<size_t>(dy) * errorStride;
      const float* k = kPairKernel.at[dy];
      for (int32_t i = 0; i < kPairs; ++i) row[i] += pair[i] * k[i];
    }
  }

  void MarkNear(int32_t x, int32_t y) { MarkBlocksNear(nextDirty, blocksAcross, blocksDown, x, y); }

  // Bounds below which no trial can gain, from the shortest change between two inks, d: a
  // change of the pixel's ink gains 2 d . e + |d|^2 (centre + tolerance), which is not
  // negative while |e| <= |d| (centre + tolerance) / 2; a swap with neighbour o gains
  // 2 d . (e - f) + |d|^2 (2 (centre - kernel at o) + tolerance), not negative while
  // |e - f| <= |d| (centre - kernel at o). Squared, and a little smaller, so that rounding
  // cannot hide a gain.
  float toggleRadius2 = 0.0f;
  float swapRadius2[8] = {};
  // Whether Screen works out the trials (InkTrialsGain), and what they cost.
  bool everyTrial = false;
  InkTrialCosts trialCosts{};

  void PrepareTrials() {
    static_assert(C == 2 && K == 3);
    for (int32_t k = 0; k < K; ++k) {
      trialCosts.inkX[k] = ink[k][0];
      trialCosts.inkY[k] = ink[k][1];
    }
    trialCosts.inkX[kOutside] = std::numeric_limits<float>::quiet_NaN();
    trialCosts.inkY[kOutside] = std::numeric_limits<float>::quiet_NaN();
    trialCosts.toggleWeight = kCentre + kTolerance;
    for (int32_t o = 0; o < 8; ++o) {
      trialCosts.swapWeight[o] =
          kCentre - kKernel.at[kReach + kNeighbourY[o]][kReach + kNeighbourX[o]];
    }
    trialCosts.tolerance = kTolerance;
  }

  void PrepareBounds() {
    float shortest2 = -1.0f;
    for (int32_t a = 0; a < K; ++a) {
      for (int32_t b = 0; b < K; ++b) {
        if (a != b && length2[a][b] > 0.0f && (shortest2 < 0.0f || length2[a][b] < shortest2)) {
          shortest2 = length2[a][b];
        }
      }
    }
    if (shortest2 < 0.0f) shortest2 = 0.0f;  // inks all alike: nothing can gain, nor is lost
    constexpr float kMargin2 = 0.99f;
    toggleRadius2 = kMargin2 * shortest2 * (kCentre + kTolerance) * (kCentre + kTolerance) / 4.0f;
    for (int32_t o = 0; o < 8; ++o) {
      const float r = kCentre - kKernel.at[kReach + kNeighbourY[o]][kReach + kNeighbourX[o]];
      swapRadius2[o] = kMargin2 * shortest2 * r * r;
    }
  }

  // hint[x] for x in [from, to) of row y: whether a trial at the pixel may gain (most pixels
  // of a search have none). Where the processor can, the trials themselves are worked out
  // eight pixels at a time, and hint exactly the pixels that change; the rest, and every
  // pixel elsewhere, are screened by the bounds, which are cheaper than the trials one by one.
  void Screen(int32_t y, int32_t from, int32_t to, uint8_t* hint) const {
    static_assert(C == 2);
    if (everyTrial) {
      from = InkTrialsGain(trialCosts, ErrorAt(0, y), static_cast<ptrdiff_t>(errorStride),
                           IndexAt(0, y), static_cast<ptrdiff_t>(indexStride), from, to, hint);
    }
    const ptrdiff_t up = -static_cast<ptrdiff_t>(errorStride);
    const ptrdiff_t down = static_cast<ptrdiff_t>(errorStride);
    const float* row = ErrorAt(0, y);
    for (int32_t x = from; x < to; ++x) {
      const float* e = row + C * x;
      const float e0 = e[0], e1 = e[1];
      // Every bound is tested (as 0 or 1, joined by | rather than ||, so without a branch).
      const auto apart = [&](ptrdiff_t at, int32_t o) -> uint32_t {
        const float d0 = e0 - e[at], d1 = e1 - e[at + 1];
        return d0 * d0 + d1 * d1 > swapRadius2[o] ? 1u : 0u;
      };
      const uint32_t toggles = e0 * e0 + e1 * e1 > toggleRadius2 ? 1u : 0u;
      const uint32_t any = toggles | apart(up - C, 0) | apart(up, 1) | apart(up + C, 2) |
                           apart(-C, 3) | apart(C, 4) | apart(down - C, 5) | apart(down, 6) |
                           apart(down + C, 7);
      hint[x] = static_cast<uint8_t>(any);
    }
  }

  // The best trial at (x, y); true when it was made. Every trial is worked out, a change
  // to the pixel's own ink and a swap with a neighbour of the same ink or the margin gaining
  // nothing by the tables, and the best kept without a branch: which trial wins is hard to
  // guess.
  bool Visit(int32_t x, int32_t y) {
    uint8_t* here = IndexAt(x, y);
    const uint8_t current = *here;
    const float* e = ErrorAt(x, y);
    float best = 0.0f;
    int32_t bestInk = -1;
    int32_t bestNeighbour = -1;
    for (int32_t k = 0; k < K; ++k) {
      float dot = 0.0f;
      for (int32_t c = 0; c < C; ++c) dot += change[current][k][c] * e[c];
      const float gain = 2.0f * dot + length2[current][k] * (kCentre + kTolerance);
      const bool better = gain < best;
      best = better ? gain : best;
      bestInk = better ? k : bestInk;
    }
    for (int32_t o = 0; o < 8; ++o) {
      const uint8_t k =
          here[kNeighbourY[o] * static_cast<ptrdiff_t>(indexStride) + kNeighbourX[o]];
      const float* f =
          e + kNeighbourY[o] * static_cast<ptrdiff_t>(errorStride) + C * kNeighbourX[o];
      float dot = 0.0f;
      for (int32_t c = 0; c < C; ++c) dot += change[current][k][c] * (e[c] - f[c]);
      const float gain =
          2.0f * dot + swapCost[current][k][o] + length2[current][k] * kTolerance;
      const bool better = gain < best;
      best = better ? gain : best;
      bestInk = better ? k : bestInk;
      bestNeighbour = better ? o : bestNeighbour;
    }
    if (bestInk < 0) return false;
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

// The filtered error of a start, ink of each pixel less its target through the model's
// autocorrelation (zero outside the picture), along x into a ring of kSide rows, then along
// y: errorRow(y) gets C floats per pixel of row y (added to what it holds, zero), for the rows
// [first, end). Each row's sums are the same whichever range it is worked out in. The targets
// are one float a pixel (cover) or the two coordinates of the inks' plane in three floats.
template <int32_t C, int32_t K, class InkOf, class ErrorRow>
void FilterStartError(const float* targets, size_t targetStride, int32_t width, int32_t height,
                      const float (&ink)[K][C], InkOf inkOf, ErrorRow errorRow, float* ring,
                      int32_t first = 0, int32_t end = -1) {
  if (end < 0) end = height;
  const size_t rowFloats = static_cast<size_t>(C) * static_cast<size_t>(width);
  constexpr int32_t kPitch = C == 1 ? 1 : 3;
  // The ring's rows, then one row of errors with kReach pixels of zeros at either end.
  float* padded = ring + kSide * rowFloats;
  float* errors = padded + C * kReach;
  std::memset(padded, 0, sizeof(float) * C * (static_cast<size_t>(width) + 2 * kReach));
  int32_t filteredRows = first - kReach < 0 ? 0 : first - kReach;
  for (int32_t y = first; y < end; ++y) {
    const int32_t needed = y + kReach < height ? y + kReach : height - 1;
    for (; filteredRows <= needed; ++filteredRows) {
      const int32_t r = filteredRows;
      const float* t = targets + static_cast<size_t>(r) * targetStride;
      for (int32_t x = 0; x < width; ++x) {
        const int32_t k = inkOf(x, r);
        for (int32_t c = 0; c < C; ++c) {
          float target = t[kPitch * x + c];
          if constexpr (C == 1) target = target < 0.0f ? 0.0f : target > 1.0f ? 1.0f : target;
          errors[C * x + c] = ink[k][c] - target;
        }
      }
      // Each sum from zero, tap by tap in order, the taps outermost so that the row's floats
      // are added side by side.
      float* into = ring + static_cast<size_t>(r % kSide) * rowFloats;
      std::fill(into, into + rowFloats, 0.0f);
      for (int32_t j = 0; j < kSide; ++j) {
        const float w = kProfile.at[j];
        const float* tap = padded + C * j;
        for (size_t i = 0; i < rowFloats; ++i) into[i] += w * tap[i];
      }
    }
    float* e = errorRow(y);
    const int32_t from = y - kReach < 0 ? 0 : y - kReach;
    const int32_t to = y + kReach < height ? y + kReach : height - 1;
    for (int32_t r = from; r <= to; ++r) {
      const float w = kProfile.at[r - y + kReach];
      const float* row = ring + static_cast<size_t>(r % kSide) * rowFloats;
      for (size_t i = 0; i < rowFloats; ++i) e[i] += w * row[i];
    }
  }
}

// Floats FilterStartError works in: the ring and the padded row.
template <int32_t C>
uint64_t FilterFloats(int32_t width) {
  return static_cast<uint64_t>(C) * (static_cast<uint64_t>(width) * (kSide + 1) + 2 * kReach);
}

// A pass goes over bands of rows, first the even ones, then the odd ones. Bands of one
// parity are more than twice a change's reach apart and hold whole blocks, so that none
// reads or writes what another one does (filtered errors, dots, block marks): they may be
// searched side by side, and the result is the same in any order.
constexpr int32_t kBandRows = 4 * kBlock;
static_assert(kBandRows > 2 * (kReach + 2) && kBandRows % kBlock == 0);

// The start's filtered error is worked out in this many ranges of rows, each with a ring.
constexpr int32_t kFilterRanges = 8;

// Scratch of one search: the index plane with a margin of Search::kOutside, the filtered error with
// a margin of kReach, one ring of kSide rows for its first filtering, and two block maps.
struct Layout {
  uint64_t index, error, ring, hints, changes, dirty, nextDirty, total;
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
  at = AlignUp(at + sizeof(float) * FilterFloats<C>(width) * kFilterRanges);
  l.hints = at;
  at = AlignUp(at + w * ((h + kBandRows - 1) / kBandRows));
  l.changes = at;
  at = AlignUp(at + sizeof(int64_t) * ((h + kBandRows - 1) / kBandRows));
  l.dirty = at;
  at = AlignUp(at + blocks);
  l.nextDirty = at;
  at = AlignUp(at + blocks);
  l.total = at;
  return l;
}

void RunAll(RunTasks run, int32_t count, void (*task)(void*, int32_t), void* context) {
  if (run != nullptr) {
    run(count, task, context);
  } else {
    for (int32_t i = 0; i < count; ++i) task(context, i);
  }
}

template <int32_t C, int32_t K>
struct RefineJob {
  Search<C, K>* search;
  const float* targets;
  size_t targetStride;
  const float (*ink)[C];
  float* rings;
  size_t ringFloats;
  int32_t rangeRows;
  uint8_t* hints;  // a row of hints for every band
  int64_t* changes;
  int32_t parity;

  static void FilterRange(void* context, int32_t index) {
    RefineJob& job = *static_cast<RefineJob*>(context);
    Search<C, K>& s = *job.search;
    const int32_t first = index * job.rangeRows;
    if (first >= s.height) return;
    const int32_t end = first + job.rangeRows < s.height ? first + job.rangeRows : s.height;
    float ink[K][C];
    for (int32_t k = 0; k < K; ++k) {
      for (int32_t c = 0; c < C; ++c) ink[k][c] = job.ink[k][c];
    }
    FilterStartError<C, K>(job.targets, job.targetStride, s.width, s.height, ink,
                           [&](int32_t x, int32_t y) { return *s.IndexAt(x, y); },
                           [&](int32_t y) { return s.ErrorAt(0, y); },
                           job.rings + static_cast<size_t>(index) * job.ringFloats, first, end);
  }

  static void SearchBand(void* context, int32_t index) {
    RefineJob& job = *static_cast<RefineJob*>(context);
    Search<C, K>& s = *job.search;
    const int32_t band = 2 * index + job.parity;
    const int32_t first = band * kBandRows;
    const int32_t end = first + kBandRows < s.height ? first + kBandRows : s.height;
    uint8_t* hint = job.hints + static_cast<size_t>(band) * static_cast<size_t>(s.width);
    // The pixels whose screen reads an error a change reached: it and the neighbour it may
    // have swapped with, and their neighbours.
    job.changes[band] = SearchRows(s, first, end, hint, kReach + 3);
  }
};

template <int32_t C, int32_t K>
bool Refine(const float* targets, size_t targetStride, int32_t width, int32_t height,
            const float (&ink)[K][C], uint8_t* out, size_t outStride, RunTasks run,
            bool everyTrial) {
  if (width <= 0 || height <= 0) return true;
  Search<C, K> s{};
  for (int32_t k = 0; k < K; ++k) {
    for (int32_t c = 0; c < C; ++c) s.ink[k][c] = ink[k][c];
  }
  s.Prepare();
  s.PrepareBounds();
  s.PrepareTrials();
  s.everyTrial = everyTrial;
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

  std::memset(s.index, Search<C, K>::kOutside, layout.error - layout.index);
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(s.IndexAt(0, y), out + static_cast<size_t>(y) * outStride, static_cast<size_t>(width));
  }

  using Job = RefineJob<C, K>;
  const int32_t bands = (height + kBandRows - 1) / kBandRows;
  Job job{&s, targets, targetStride, ink,
          reinterpret_cast<float*>(base + layout.ring), static_cast<size_t>(FilterFloats<C>(width)),
          (height + kFilterRanges - 1) / kFilterRanges, base + layout.hints,
          reinterpret_cast<int64_t*>(base + layout.changes), 0};
  RunAll(run, kFilterRanges, Job::FilterRange, &job);

  std::memset(s.nextDirty, 1, static_cast<size_t>(s.blocksAcross) * static_cast<size_t>(s.blocksDown));
  for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
    uint8_t* swap = s.dirty;
    s.dirty = s.nextDirty;
    s.nextDirty = swap;
    std::memset(s.nextDirty, 0, static_cast<size_t>(s.blocksAcross) * static_cast<size_t>(s.blocksDown));
    int64_t changes = 0;
    for (int32_t parity = 0; parity < 2; ++parity) {
      job.parity = parity;
      RunAll(run, (bands - parity + 1) / 2, Job::SearchBand, &job);
      for (int32_t b = parity; b < bands; b += 2) changes += job.changes[b];
    }
    if (changes == 0) break;
  }

  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(out + static_cast<size_t>(y) * outStride, s.IndexAt(0, y), static_cast<size_t>(width));
  }
  return true;
}


// --- One colour -------------------------------------------------------------------------------
//
// The planes are kept as the pixel's direction and its signed error: D (a byte) is +1 where
// the pixel is paper (its change would add ink), -1 where it is ink, 0 outside the picture; S
// is D times
// the filtered error. A change of the pixel's own dot then gains 2 S + centre (negative is
// better), a swap with a neighbour of the other value 2 (S + S') + 2 (centre - kernel at the
// neighbour), so that every trial is an addition and a comparison, and a row's pixels can be
// screened for any gain at all side by side before the few that have one are visited.

// The costs of the trials besides the errors, the tolerance included.
constexpr float kToggleCost = kCentre + kTolerance;
constexpr float kAxialSwapCost =
    2.0f * (kCentre - kKernel.at[kReach][kReach + 1]) + kTolerance;
constexpr float kDiagonalSwapCost =
    2.0f * (kCentre - kKernel.at[kReach + 1][kReach + 1]) + kTolerance;

struct MonoSearch {
  int32_t width, height;
  size_t stride;   // width + 2 kReach, of both planes
  int8_t* sign;    // D: pixel (x, y) at sign + (y + kReach) stride + x + kReach
  float* error;    // S, at the same places
  int32_t blocksAcross, blocksDown;
  uint8_t* dirty;
  uint8_t* nextDirty;

  size_t At(int32_t x, int32_t y) const {
    return static_cast<size_t>(y + kReach) * stride + static_cast<size_t>(x + kReach);
  }

  // hint[x] for x in [from, to) of row y: whether any trial at the pixel gains.
  void Screen(int32_t y, int32_t from, int32_t to, uint8_t* hint) const {
    const size_t row = At(0, y);
    const float* s = error + row;
    const int8_t* d = sign + row;
    const ptrdiff_t up = -static_cast<ptrdiff_t>(stride);
    const ptrdiff_t down = static_cast<ptrdiff_t>(stride);
    for (int32_t x = from; x < to; ++x) {
      const float own = s[x];
      const int32_t dm = d[x];
      const float twice = 2.0f * own;
      bool any = twice + kToggleCost < 0.0f;
      any |= (dm + d[x - 1] == 0) & (twice + 2.0f * s[x - 1] + kAxialSwapCost < 0.0f);
      any |= (dm + d[x + 1] == 0) & (twice + 2.0f * s[x + 1] + kAxialSwapCost < 0.0f);
      any |= (dm + d[x + up] == 0) & (twice + 2.0f * s[x + up] + kAxialSwapCost < 0.0f);
      any |= (dm + d[x + down] == 0) & (twice + 2.0f * s[x + down] + kAxialSwapCost < 0.0f);
      any |= (dm + d[x + up - 1] == 0) &
             (twice + 2.0f * s[x + up - 1] + kDiagonalSwapCost < 0.0f);
      any |= (dm + d[x + up + 1] == 0) &
             (twice + 2.0f * s[x + up + 1] + kDiagonalSwapCost < 0.0f);
      any |= (dm + d[x + down - 1] == 0) &
             (twice + 2.0f * s[x + down - 1] + kDiagonalSwapCost < 0.0f);
      any |= (dm + d[x + down + 1] == 0) &
             (twice + 2.0f * s[x + down + 1] + kDiagonalSwapCost < 0.0f);
      hint[x] = any ? 1 : 0;
    }
  }

  // Adds a x kernel x D around pixel p (its plane index) to S.
  void Spread(size_t p, float a) {
    const size_t corner = p - static_cast<size_t>(kReach) * stride - kReach;
    for (int32_t dy = 0; dy < kSide; ++dy) {
      float* s = error + corner + static_cast<size_t>(dy) * stride;
      const int8_t* d = sign + corner + static_cast<size_t>(dy) * stride;
      const float* k = kKernel.at[dy];
      for (int32_t dx = 0; dx < kSide; ++dx) s[dx] += a * (k[dx] * static_cast<float>(d[dx]));
    }
  }

  void MarkNear(int32_t x, int32_t y) { MarkBlocksNear(nextDirty, blocksAcross, blocksDown, x, y); }

  // The best trial at (x, y), the same sums as Screen; true when one was made.
  bool Visit(int32_t x, int32_t y) {
    const size_t p = At(x, y);
    const int32_t dm = sign[p];
    const float twice = 2.0f * error[p];
    float best = twice + kToggleCost;
    int32_t choice = -1;
    for (int32_t o = 0; o < 8; ++o) {
      const ptrdiff_t step = kNeighbourY[o] * static_cast<ptrdiff_t>(stride) + kNeighbourX[o];
      const size_t n = static_cast<size_t>(static_cast<ptrdiff_t>(p) + step);
      const float cost = kNeighbourX[o] != 0 && kNeighbourY[o] != 0 ? kDiagonalSwapCost
                                                                   : kAxialSwapCost;
      const float g = twice + 2.0f * error[n] + cost;
      const bool better = dm + sign[n] == 0 && g < best;
      best = better ? g : best;
      choice = better ? o : choice;
    }
    if (!(best < 0.0f)) return false;
    const float a = static_cast<float>(dm);
    if (choice < 0) {
      Spread(p, a);
      error[p] = -error[p];
      sign[p] = static_cast<int8_t>(-dm);
      MarkNear(x, y);
    } else {
      const ptrdiff_t step =
          kNeighbourY[choice] * static_cast<ptrdiff_t>(stride) + kNeighbourX[choice];
      const size_t n = static_cast<size_t>(static_cast<ptrdiff_t>(p) + step);
      Spread(p, a);
      Spread(n, -a);
      error[p] = -error[p];
      error[n] = -error[n];
      sign[p] = static_cast<int8_t>(-dm);
      sign[n] = static_cast<int8_t>(dm);
      MarkNear(x, y);
      MarkNear(x + kNeighbourX[choice], y + kNeighbourY[choice]);
    }
    return true;
  }
};

// The changes made in the band's rows, each pixel's trials as RefineMono says; the pixels
// after a change that it reaches are screened again.
int64_t SearchBand(MonoSearch& s, int32_t band, uint8_t* hint) {
  const int32_t first = band * kBandRows;
  const int32_t end = first + kBandRows < s.height ? first + kBandRows : s.height;
  return SearchRows(s, first, end, hint, kReach + 2);
}

struct MonoJob {
  MonoSearch* search;
  const float* cover;
  size_t coverStride;
  uint8_t* dots;      // the start, and then the result
  size_t dotStride;
  float* rings;       // kFilterRanges rings of FilterFloats<1> floats
  size_t ringFloats;
  int32_t rangeRows;  // rows of each filter range
  uint8_t* hints;     // a row of hints for every band
  int64_t* changes;   // per band
  int32_t parity;     // the bands searched: 2 i + parity
};

void FilterRange(void* context, int32_t index) {
  MonoJob& job = *static_cast<MonoJob*>(context);
  MonoSearch& s = *job.search;
  const int32_t first = index * job.rangeRows;
  if (first >= s.height) return;
  const int32_t end = first + job.rangeRows < s.height ? first + job.rangeRows : s.height;
  for (int32_t y = first; y < end; ++y) {
    const uint8_t* in = job.dots + static_cast<size_t>(y) * job.dotStride;
    int8_t* d = s.sign + s.At(0, y);
    for (int32_t x = 0; x < s.width; ++x) d[x] = static_cast<int8_t>(in[x] != 0 ? -1 : 1);
  }
  const float ink[2][1] = {{0.0f}, {1.0f}};
  FilterStartError<1, 2>(
      job.cover, job.coverStride, s.width, s.height, ink,
      [&](int32_t x, int32_t y) {
        return job.dots[static_cast<size_t>(y) * job.dotStride + static_cast<size_t>(x)] != 0 ? 1 : 0;
      },
      [&](int32_t y) { return s.error + s.At(0, y); },
      job.rings + static_cast<size_t>(index) * job.ringFloats, first, end);
  for (int32_t y = first; y < end; ++y) {
    float* e = s.error + s.At(0, y);
    const int8_t* d = s.sign + s.At(0, y);
    for (int32_t x = 0; x < s.width; ++x) e[x] *= static_cast<float>(d[x]);
  }
}

// The result of the rows of a filter range back into the dots.
void WriteRange(void* context, int32_t index) {
  MonoJob& job = *static_cast<MonoJob*>(context);
  const MonoSearch& s = *job.search;
  const int32_t first = index * job.rangeRows;
  const int32_t end = first + job.rangeRows < s.height ? first + job.rangeRows : s.height;
  for (int32_t y = first; y < end; ++y) {
    uint8_t* outRow = job.dots + static_cast<size_t>(y) * job.dotStride;
    const int8_t* d = s.sign + s.At(0, y);
    for (int32_t x = 0; x < s.width; ++x) outRow[x] = d[x] < 0 ? 1 : 0;
  }
}

void SearchBandTask(void* context, int32_t index) {
  MonoJob& job = *static_cast<MonoJob*>(context);
  const int32_t band = 2 * index + job.parity;
  job.changes[band] = SearchBand(*job.search, band,
                                 job.hints + static_cast<size_t>(band) * static_cast<size_t>(job.search->width));
}

bool RefineMono(const float* cover, size_t coverStride, int32_t width, int32_t height,
                uint8_t* dots, size_t dotStride, RunTasks run) {
  if (width <= 0 || height <= 0) return true;
  MonoSearch s{};
  s.width = width;
  s.height = height;
  s.stride = static_cast<size_t>(width) + 2 * kReach;
  s.blocksAcross = (width + kBlock - 1) / kBlock;
  s.blocksDown = (height + kBlock - 1) / kBlock;
  const int32_t bands = (height + kBandRows - 1) / kBandRows;
  const uint64_t planePixels =
      static_cast<uint64_t>(s.stride) * (static_cast<uint64_t>(height) + 2 * kReach);
  const uint64_t blocks =
      static_cast<uint64_t>(s.blocksAcross) * static_cast<uint64_t>(s.blocksDown);
  const uint64_t ringFloats = FilterFloats<1>(width);
  uint64_t at = 0;
  const uint64_t signAt = at;
  at = AlignUp(at + planePixels);
  const uint64_t errorAt = at;
  at = AlignUp(at + sizeof(float) * planePixels);
  const uint64_t ringAt = at;
  at = AlignUp(at + sizeof(float) * ringFloats * kFilterRanges);
  const uint64_t hintAt = at;
  at = AlignUp(at + static_cast<uint64_t>(width) * static_cast<uint64_t>(bands));
  const uint64_t changesAt = at;
  at = AlignUp(at + sizeof(int64_t) * static_cast<uint64_t>(bands));
  const uint64_t dirtyAt = at;
  at = AlignUp(at + blocks);
  const uint64_t nextDirtyAt = at;
  at = AlignUp(at + blocks);
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(at);
  if (!block || block.Lock() == nullptr) return false;
  uint8_t* base = block.data();
  s.sign = reinterpret_cast<int8_t*>(base + signAt);
  s.error = reinterpret_cast<float*>(base + errorAt);
  s.dirty = base + dirtyAt;
  s.nextDirty = base + nextDirtyAt;
  MonoJob job{};
  job.search = &s;
  job.cover = cover;
  job.coverStride = coverStride;
  job.dots = dots;
  job.dotStride = dotStride;
  job.rings = reinterpret_cast<float*>(base + ringAt);
  job.ringFloats = static_cast<size_t>(ringFloats);
  job.rangeRows = (height + kFilterRanges - 1) / kFilterRanges;
  job.hints = base + hintAt;
  job.changes = reinterpret_cast<int64_t*>(base + changesAt);
  RunAll(run, kFilterRanges, FilterRange, &job);

  std::memset(s.nextDirty, 1, static_cast<size_t>(blocks));
  for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
    uint8_t* swap = s.dirty;
    s.dirty = s.nextDirty;
    s.nextDirty = swap;
    std::memset(s.nextDirty, 0, static_cast<size_t>(blocks));
    int64_t changes = 0;
    for (int32_t parity = 0; parity < 2; ++parity) {
      job.parity = parity;
      RunAll(run, (bands - parity + 1) / 2, SearchBandTask, &job);
      for (int32_t b = parity; b < bands; b += 2) changes += job.changes[b];
    }
    if (changes == 0) break;
  }
  RunAll(run, kFilterRanges, WriteRange, &job);
  return true;
}

}  // namespace

bool SearchDots(const float* cover, size_t coverStride, int32_t width, int32_t height,
                uint8_t* dots, size_t dotStride, RunTasks run) {
  return RefineMono(cover, coverStride, width, height, dots, dotStride, run);
}

bool InkSearchScreenRuns(InkSearchScreen screen) {
  return screen == InkSearchScreen::kBounds || InkTrialsRun();
}

bool SearchInksBy(InkSearchScreen screen, const float* targets, size_t targetStride,
                  int32_t width, int32_t height, const InkPlane& plane, uint8_t* inks,
                  size_t inkStride, RunTasks run) {
  if (!InkSearchScreenRuns(screen)) return false;
  return Refine<2, 3>(targets, targetStride, width, height, plane.ink, inks, inkStride, run,
                      screen == InkSearchScreen::kTrials);
}

bool SearchInks(const float* targets, size_t targetStride, int32_t width, int32_t height,
                const InkPlane& plane, uint8_t* inks, size_t inkStride, RunTasks run) {
  static const InkSearchScreen widest =
      InkTrialsRun() ? InkSearchScreen::kTrials : InkSearchScreen::kBounds;
  return SearchInksBy(widest, targets, targetStride, width, height, plane, inks, inkStride,
                      run);
}

}  // namespace dedovezir
