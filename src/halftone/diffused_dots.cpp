#include "halftone/diffused_dots.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "platform/memory_block.h"

namespace dedovezir {
namespace {

// A kernel: taps at dx along the row (in the direction it runs), dy rows below, weights in
// kDivisor-ths; of each error the kernel passes on sum-of-weights / kDivisor.
struct Tap {
  int32_t dx;
  int32_t dy;
  int32_t weight;
};

struct FloydSteinberg {
  static constexpr int32_t kRows = 2;
  static constexpr int32_t kDivisor = 16;
  static constexpr Tap kTaps[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
};

struct Atkinson {
  static constexpr int32_t kRows = 3;
  static constexpr int32_t kDivisor = 8;
  static constexpr Tap kTaps[] = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1},
                                  {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};
};

struct Jarvis {
  static constexpr int32_t kRows = 3;
  static constexpr int32_t kDivisor = 48;
  static constexpr Tap kTaps[] = {{1, 0, 7},  {2, 0, 5},  {-2, 1, 3}, {-1, 1, 5},
                                  {0, 1, 7},  {1, 1, 5},  {2, 1, 3},  {-2, 2, 1},
                                  {-1, 2, 3}, {0, 2, 5},  {1, 2, 3},  {2, 2, 1}};
};

// Error rows: width + 4 entries (of C values), pixel x at entry x + 2.
constexpr int32_t kMargin = 2;

// The weights by row below (0: the same row) and offset along the row (-2 .. 2 at 0 .. 4).
template <class Kernel>
struct Weights {
  int32_t at[Kernel::kRows][5];
};

template <class Kernel>
constexpr Weights<Kernel> InteriorWeights() {
  Weights<Kernel> w{};
  for (const Tap& tap : Kernel::kTaps) w.at[tap.dy][tap.dx + 2] = tap.weight;
  return w;
}

template <class Kernel>
constexpr int32_t WeightSum() {
  int32_t sum = 0;
  for (const Tap& tap : Kernel::kTaps) sum += tap.weight;
  return sum;
}

// The weights at position i of a row (counted in the direction it runs; the two edges mirror
// each other, so i stands for both directions): what the kernel would carry past the left or
// right edge goes to the neighbours inside the columns. Past the last row it is dropped (there
// is nothing left to correct), except in a picture of one row, where the row carries all.
template <class Kernel>
Weights<Kernel> EdgeWeights(int32_t i, int32_t width, int32_t height) {
  constexpr Weights<Kernel> interior = InteriorWeights<Kernel>();
  Weights<Kernel> w{};
  for (int32_t dy = 0; dy < Kernel::kRows; ++dy) {
    for (int32_t k = 0; k < 5; ++k) {
      const int32_t to = i + k - 2;
      const bool in = to >= 0 && to < width && (height > 1 || dy == 0);
      w.at[dy][k] = in ? interior.at[dy][k] : 0;
    }
  }
  return w;
}

// The edge columns of a row: positions [0, left) and [right, width) take EdgeWeights.
struct RowSpan {
  int32_t left, right;
};

RowSpan InteriorOf(int32_t width, int32_t height) {
  if (height <= 1) return {width, width};
  const int32_t left = width < 2 ? width : 2;
  return {left, width - 2 > left ? width - 2 : left};
}

// About x / D, rounded down, for a divisor known when compiling: a shift for a power of two,
// otherwise a multiplication by 2^24 / D and a shift (exact to within one for the errors
// here, |x| < 2^23; whatever the rounding leaves goes to the kernel's last tap).
template <int32_t D>
int32_t Divide(int32_t x) {
  if constexpr ((D & (D - 1)) == 0) {
    int32_t shift = 0;
    while ((1 << shift) < D) ++shift;
    return x >> shift;
  } else {
    constexpr int64_t kReciprocal = ((int64_t{1} << 24) + D / 2) / D;
    return static_cast<int32_t>((int64_t{x} * kReciprocal) >> 24);
  }
}

// --- One colour, in integers: cover 1 is kOne. No rounding can lose tone, as every error is
// split into parts that add up to what the kernel passes on exactly. ---------------------------

constexpr int32_t kOne = 1 << 16;
constexpr int32_t kHalf = kOne / 2;

int32_t CoverUnits(float t) {
  const float c = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  return static_cast<int32_t>(c * static_cast<float>(kOne) + 0.5f);
}

template <class Kernel>
struct MonoDiffuser {
  static constexpr Weights<Kernel> kInterior = InteriorWeights<Kernel>();
  static constexpr int32_t kSum = WeightSum<Kernel>();

  int32_t width;
  int32_t height;
  int32_t* rows[Kernel::kRows];  // rows[k]: errors for the row k below the current one

  // What a row has in flight: the errors for the next two pixels of the row, and for the
  // five entries around the current pixel in each row below, added to memory as each leaves.
  struct Flight {
    int32_t ahead[2];
    int32_t below[Kernel::kRows][5];
  };

  template <int32_t Dir>
  int32_t XOf(int32_t i) const {
    return Dir > 0 ? i : width - 1 - i;
  }

  // The pixel at position i: its dot and its error.
  template <int32_t Dir>
  int32_t Dot(int32_t i, const int32_t* units, uint8_t* out, int32_t ahead) const {
    const int32_t x = XOf<Dir>(i);
    const int32_t v = units[x] + ahead;
    const int32_t inked = (kHalf - 1 - v) >> 31;
    out[x] = static_cast<uint8_t>(inked & 1);
    return v - (inked & kOne);
  }

  // The entries leaving the windows: position i - 2 of each row below, then one step on.
  template <int32_t Dir>
  void Leave(int32_t i, Flight& f) {
    for (int32_t dy = 1; dy < Kernel::kRows; ++dy) {
      rows[dy][XOf<Dir>(i - 2) + kMargin] += f.below[dy][0];
      for (int32_t k = 0; k < 4; ++k) f.below[dy][k] = f.below[dy][k + 1];
      f.below[dy][4] = 0;
    }
  }

  // An edge pixel: what the kernel passes on, split over the taps inside by their weights,
  // the last of them taking what the rounding left.
  template <int32_t Dir>
  void EdgeStep(int32_t i, const int32_t* units, uint8_t* out, Flight& f) {
    const Weights<Kernel> w = EdgeWeights<Kernel>(i, width, height);
    const int32_t e = Dot<Dir>(i, units, out, f.ahead[0]);
    int32_t inside = 0;
    for (int32_t dy = 0; dy < Kernel::kRows; ++dy) {
      for (int32_t k = 0; k < 5; ++k) inside += w.at[dy][k];
    }
    int32_t parts[Kernel::kRows][5] = {};
    if (inside > 0) {
      int32_t left = Divide<Kernel::kDivisor>(e * kSum);
      int32_t* last = nullptr;
      for (int32_t dy = 0; dy < Kernel::kRows; ++dy) {
        for (int32_t k = 0; k < 5; ++k) {
          if (w.at[dy][k] == 0) continue;
          parts[dy][k] = Divide<Kernel::kDivisor>(e * kSum) * w.at[dy][k] / inside;
          left -= parts[dy][k];
          last = &parts[dy][k];
        }
      }
      *last += left;
    }
    f.ahead[0] = f.ahead[1] + parts[0][3];
    f.ahead[1] = parts[0][4];
    for (int32_t dy = 1; dy < Kernel::kRows; ++dy) {
      for (int32_t k = 0; k < 5; ++k) f.below[dy][k] += parts[dy][k];
    }
    Leave<Dir>(i, f);
  }

  // The interior of a row: the error split by the interior weights, the last tap taking
  // what the rounding left. The flight is held in named local variables (an array of them
  // would be packed into vectors and stored on every step) and the row pointers in locals
  // too (the dot bytes written may alias anything a member holds).
  template <int32_t Dir>
  void InteriorRun(int32_t i, int32_t end, const int32_t* units, uint8_t* out, Flight& f) {
    static_assert(Kernel::kRows <= 3);
    constexpr int32_t kBelow = Kernel::kRows - 1;
    // The weight of a tap, but 0 for the last one, which takes the rest.
    constexpr auto W = [](int32_t dy, int32_t k) {
      constexpr Tap kFinal = Kernel::kTaps[std::size(Kernel::kTaps) - 1];
      return dy == kFinal.dy && k == kFinal.dx + 2 ? 0 : InteriorWeights<Kernel>().at[dy][k];
    };
    constexpr Tap kLast = Kernel::kTaps[std::size(Kernel::kTaps) - 1];
    const auto part = [](int32_t e, int32_t weight) {
      return weight == 0 ? 0 : Divide<Kernel::kDivisor>(e * weight);
    };
    const int32_t last = width - 1;
    int32_t* below1 = rows[1] + kMargin;
    int32_t* below2 = rows[kBelow] + kMargin;
    int32_t a0 = f.ahead[0], a1 = f.ahead[1];
    int32_t p10 = f.below[1][0], p11 = f.below[1][1], p12 = f.below[1][2], p13 = f.below[1][3],
            p14 = f.below[1][4];
    // The second row's flight goes to memory first (entries of positions i - 2 .. i + 2).
    if constexpr (kBelow == 2) {
      for (int32_t k = 0; k < 5; ++k) {
        below2[XOf<Dir>(i - 2 + k)] += f.below[2][k];
        f.below[2][k] = 0;
      }
    }
    for (; i < end; ++i) {
      const int32_t x = Dir > 0 ? i : last - i;
      const int32_t v = units[x] + a0;
      // All ones for ink (v >= kHalf), from the sign alone: no branch on a dot that is hard
      // to guess.
      const int32_t inked = (kHalf - 1 - v) >> 31;
      out[x] = static_cast<uint8_t>(inked & 1);
      const int32_t e = v - (inked & kOne);
      // The share for the next pixel is worked out for both dots and picked by the mask:
      // the next pixel waits for the comparison alone, not for the multiplication after it.
      const int32_t nextPaper = part(v, W(0, 3));
      const int32_t nextInk = part(v - kOne, W(0, 3));
      const int32_t next = (nextInk & inked) | (nextPaper & ~inked);
      const int32_t after = part(e, W(0, 4));
      const int32_t q10 = part(e, W(1, 0)), q11 = part(e, W(1, 1)), q12 = part(e, W(1, 2)),
                    q13 = part(e, W(1, 3)), q14 = part(e, W(1, 4));
      int32_t q20 = 0, q21 = 0, q22 = 0, q23 = 0, q24 = 0;
      if constexpr (kBelow == 2) {
        q20 = part(e, W(2, 0));
        q21 = part(e, W(2, 1));
        q22 = part(e, W(2, 2));
        q23 = part(e, W(2, 3));
        q24 = part(e, W(2, 4));
      }
      const int32_t kept = kSum == Kernel::kDivisor ? e : Divide<Kernel::kDivisor>(e * kSum);
      const int32_t rest =
          kept - (next + after + q10 + q11 + q12 + q13 + q14 + q20 + q21 + q22 + q23 + q24);
      a0 = a1 + next + (kLast.dy == 0 && kLast.dx == 1 ? rest : 0);
      a1 = after + (kLast.dy == 0 && kLast.dx == 2 ? rest : 0);
      const auto rest1 = [&](int32_t k) { return kLast.dy == 1 && kLast.dx + 2 == k ? rest : 0; };
      const auto rest2 = [&](int32_t k) { return kLast.dy == 2 && kLast.dx + 2 == k ? rest : 0; };
      // Position x - 2 (in the row's direction) leaves each window, and it moves on.
      below1[x - 2 * Dir] += p10 + q10 + rest1(0);
      p10 = p11 + q11 + rest1(1);
      p11 = p12 + q12 + rest1(2);
      p12 = p13 + q13 + rest1(3);
      p13 = p14 + q14 + rest1(4);
      p14 = 0;
      if constexpr (kBelow == 2) {
        // The second row below is added to memory straight away: its windows in registers
        // as well would not fit them.
        below2[x - 2 * Dir] += q20 + rest2(0);
        below2[x - Dir] += q21 + rest2(1);
        below2[x] += q22 + rest2(2);
        below2[x + Dir] += q23 + rest2(3);
        below2[x + 2 * Dir] += q24 + rest2(4);
      }
    }
    f.ahead[0] = a0;
    f.ahead[1] = a1;
    const int32_t one[5] = {p10, p11, p12, p13, p14};
    for (int32_t k = 0; k < 5; ++k) f.below[1][k] = one[k];
  }

  // `units`: the row's cover in units of kOne with the errors of the rows above added.
  template <int32_t Dir>
  void Row(const int32_t* units, uint8_t* out) {
    Flight f{};
    const RowSpan span = InteriorOf(width, height);
    int32_t i = 0;
    for (; i < span.left; ++i) EdgeStep<Dir>(i, units, out, f);
    InteriorRun<Dir>(i, span.right, units, out, f);
    for (i = span.right; i < width; ++i) EdgeStep<Dir>(i, units, out, f);
    // The entries still in flight, positions width - 2 .. width + 1 (the last two in the
    // margin).
    for (int32_t dy = 1; dy < Kernel::kRows; ++dy) {
      for (int32_t k = 0; k < 4; ++k) {
        rows[dy][XOf<Dir>(width - 2 + k) + kMargin] += f.below[dy][k];
      }
    }
  }
};

template <class Kernel>
bool DiffuseMono(const float* cover, size_t coverStride, int32_t width, int32_t height,
                 uint8_t* dots, size_t dotStride) {
  if (width <= 0 || height <= 0) return true;
  static_assert(std::size(Kernel::kTaps) > 0 && Kernel::kTaps[std::size(Kernel::kTaps) - 1].dy > 0);
  const size_t rowEntries = static_cast<size_t>(width) + 2 * kMargin;
  // The error rows, then the row of cover units.
  platform::OwnedBlock block =
      platform::OwnedBlock::Allocate(sizeof(int32_t) * rowEntries * (Kernel::kRows + 1));
  if (!block || block.Lock() == nullptr) return false;
  MonoDiffuser<Kernel> d{width, height, {}};
  int32_t* entries = reinterpret_cast<int32_t*>(block.data());
  for (int32_t k = 0; k < Kernel::kRows; ++k) d.rows[k] = entries + rowEntries * k;
  int32_t* units = entries + rowEntries * Kernel::kRows;
  for (int32_t y = 0; y < height; ++y) {
    const float* row = cover + static_cast<size_t>(y) * coverStride;
    const int32_t* above = d.rows[0] + kMargin;
    for (int32_t x = 0; x < width; ++x) units[x] = CoverUnits(row[x]) + above[x];
    uint8_t* out = dots + static_cast<size_t>(y) * dotStride;
    if (y % 2 == 0) {
      d.template Row<1>(units, out);
    } else {
      d.template Row<-1>(units, out);
    }
    // The row just done becomes the farthest below, empty.
    int32_t* done = d.rows[0];
    for (int32_t k = 0; k + 1 < Kernel::kRows; ++k) d.rows[k] = d.rows[k + 1];
    d.rows[Kernel::kRows - 1] = done;
    std::memset(done, 0, sizeof(int32_t) * rowEntries);
  }
  return true;
}

// --- Two colours, in floats: coordinates of the inks' plane (halftone/ink_plane.h), the
// nearest ink of three. ------------------------------------------------------------------------

constexpr int32_t kChannels = 2;
// The floats of a target: the two coordinates and one the mixing leaves unused.
constexpr int32_t kTargetPitch = 3;

template <class Kernel>
struct VectorWeights {
  float at[Kernel::kRows][5];
};

// The weights of a position as shares of the error: what the kernel keeps of it, split over
// the taps in `w` by their integer weights.
template <class Kernel>
constexpr VectorWeights<Kernel> SharesOf(const Weights<Kernel>& w) {
  VectorWeights<Kernel> shares{};
  int32_t inside = 0;
  for (int32_t dy = 0; dy < Kernel::kRows; ++dy) {
    for (int32_t k = 0; k < 5; ++k) inside += w.at[dy][k];
  }
  if (inside == 0) return shares;
  const float kept = static_cast<float>(WeightSum<Kernel>()) / Kernel::kDivisor;
  for (int32_t dy = 0; dy < Kernel::kRows; ++dy) {
    for (int32_t k = 0; k < 5; ++k) {
      shares.at[dy][k] = kept * static_cast<float>(w.at[dy][k]) / static_cast<float>(inside);
    }
  }
  return shares;
}

template <class Kernel>
struct VectorDiffuser {
  static constexpr VectorWeights<Kernel> kInterior = SharesOf<Kernel>(InteriorWeights<Kernel>());

  const InkPlane& plane;
  int32_t width;
  int32_t height;
  float* rows[Kernel::kRows];  // errors, kChannels floats an entry, pixel x at entry x + 2

  template <int32_t Dir>
  void Step(int32_t i, const VectorWeights<Kernel>& w, const float* targets, uint8_t* out,
            float (&ahead)[2][kChannels]) {
    const int32_t x = Dir > 0 ? i : width - 1 - i;
    const float* here = rows[0] + kChannels * (x + kMargin);
    float v[kChannels];
    for (int32_t c = 0; c < kChannels; ++c) {
      v[c] = targets[kTargetPitch * x + c] + here[c] + ahead[0][c];
    }
    const uint8_t q = NearestPlaneInk(plane, v[0], v[1]);
    out[x] = q;
    float e[kChannels];
    for (int32_t c = 0; c < kChannels; ++c) e[c] = v[c] - plane.ink[q][c];
    for (int32_t c = 0; c < kChannels; ++c) {
      ahead[0][c] = ahead[1][c] + w.at[0][3] * e[c];
      ahead[1][c] = w.at[0][4] * e[c];
    }
    for (int32_t dy = 1; dy < Kernel::kRows; ++dy) {
      for (int32_t k = 0; k < 5; ++k) {
        if (kInterior.at[dy][k] == 0.0f) continue;  // no tap there, inside or at an edge
        float* to = rows[dy] + kChannels * ((Dir > 0 ? x + k - 2 : x - (k - 2)) + kMargin);
        for (int32_t c = 0; c < kChannels; ++c) to[c] += w.at[dy][k] * e[c];
      }
    }
  }

  using F4 = float __attribute__((vector_size(16)));

  // Lanes of a window entry: the first row below's two floats, then the second's (none for a
  // kernel of one row below, whose weights there are 0).
  static constexpr float SecondRowWeight(int32_t k) {
    if constexpr (Kernel::kRows > 2) {
      return kInterior.at[2][k];
    } else {
      return 0.0f;
    }
  }
  // The taps at offset K - 2 of both rows below add the error to window entry K (none where
  // the kernel has no tap there).
  template <int32_t K>
  static void Tap(F4& entry, F4 both) {
    if constexpr (kInterior.at[1][K] != 0.0f || SecondRowWeight(K) != 0.0f) {
      constexpr F4 kWeights = {kInterior.at[1][K], kInterior.at[1][K], SecondRowWeight(K),
                               SecondRowWeight(K)};
      entry += kWeights * both;
    }
  }

  static F4 Load(float* const (&below)[Kernel::kRows], int32_t x) {
    const float* first = below[1] + kChannels * x;
    if constexpr (Kernel::kRows > 2) {
      const float* second = below[2] + kChannels * x;
      return F4{first[0], first[1], second[0], second[1]};
    } else {
      return F4{first[0], first[1], 0.0f, 0.0f};
    }
  }

  static void Store(float* const (&below)[Kernel::kRows], int32_t x, F4 entry) {
    float* first = below[1] + kChannels * x;
    first[0] = entry[0];
    first[1] = entry[1];
    if constexpr (Kernel::kRows > 2) {
      float* second = below[2] + kChannels * x;
      second[0] = entry[2];
      second[1] = entry[3];
    }
  }

  // The interior of a row: Step with the interior weights, the same operations in the same
  // order (so the same floats), written out in named locals (loops over arrays stay loops
  // through the stack when not unrolled, and the ink bytes written may alias anything a
  // member holds). What the next pixel is carried is worked out for each of the three inks
  // while the ink is being chosen, then picked: the next pixel waits for the choice alone.
  template <int32_t Dir>
  void InteriorRun(int32_t i, int32_t end, const float* targets, uint8_t* out,
                   float (&ahead)[2][kChannels]) {
    const InkPlane p = plane;
    float* below[Kernel::kRows];
    for (int32_t dy = 0; dy < Kernel::kRows; ++dy) below[dy] = rows[dy] + kChannels * kMargin;
    const float* here = below[0];
    const int32_t last = width - 1;
    constexpr float kNext = kInterior.at[0][3];
    constexpr float kAfter = kInterior.at[0][4];
    if (i >= end) return;
    float a00 = ahead[0][0], a01 = ahead[0][1];
    float a10 = ahead[1][0], a11 = ahead[1][1];
    // The window: the entries of the rows below from x - 2 to x + 2 along the run, held while
    // the taps of five pixels in turn add to them (in the order a tap at a time would) and
    // stored once, not loaded and stored again by each tap.
    F4 window[5];
    for (int32_t k = 0; k < 5; ++k) {
      window[k] = Load(below, Dir > 0 ? i + k - 2 : last - i - (k - 2));
    }
    for (; i < end; ++i) {
      const int32_t x = Dir > 0 ? i : last - i;
      const float* target = targets + kTargetPitch * x;
      const float* carried = here + kChannels * x;
      const float v0 = target[0] + carried[0] + a00;
      const float v1 = target[1] + carried[1] + a01;
      const uint8_t q = NearestPlaneInk(p, v0, v1);
      out[x] = q;
      const float e00 = v0 - p.ink[0][0], e01 = v1 - p.ink[0][1];
      const float e10 = v0 - p.ink[1][0], e11 = v1 - p.ink[1][1];
      const float e20 = v0 - p.ink[2][0], e21 = v1 - p.ink[2][1];
      const float n00 = a10 + kNext * e00, n01 = a11 + kNext * e01;
      const float n10 = a10 + kNext * e10, n11 = a11 + kNext * e11;
      const float n20 = a10 + kNext * e20, n21 = a11 + kNext * e21;
      a00 = q == 2 ? n20 : q == 1 ? n10 : n00;
      a01 = q == 2 ? n21 : q == 1 ? n11 : n01;
      const float e0 = q == 2 ? e20 : q == 1 ? e10 : e00;
      const float e1 = q == 2 ? e21 : q == 1 ? e11 : e01;
      a10 = kAfter * e0;
      a11 = kAfter * e1;
      // The taps of the rows below, into the window.
      const F4 both = {e0, e1, e0, e1};
      [&]<int32_t... K>(std::integer_sequence<int32_t, K...>) {
        (Tap<K>(window[K], both), ...);
      }(std::make_integer_sequence<int32_t, 5>{});
      // The entry two behind has had every tap of this run: back to its rows.
      Store(below, Dir > 0 ? x - 2 : x + 2, window[0]);
      if (i + 1 == end) {
        for (int32_t k = 1; k < 5; ++k) Store(below, Dir > 0 ? x + k - 2 : x - (k - 2), window[k]);
        break;
      }
      for (int32_t k = 0; k < 4; ++k) window[k] = window[k + 1];
      window[4] = Load(below, Dir > 0 ? x + 3 : x - 3);
    }
    ahead[0][0] = a00;
    ahead[0][1] = a01;
    ahead[1][0] = a10;
    ahead[1][1] = a11;
  }

  template <int32_t Dir>
  void Row(const float* targets, uint8_t* out) {
    const RowSpan span = InteriorOf(width, height);
    float ahead[2][kChannels] = {};
    int32_t i = 0;
    for (; i < span.left; ++i) {
      Step<Dir>(i, SharesOf<Kernel>(EdgeWeights<Kernel>(i, width, height)), targets, out, ahead);
    }
    InteriorRun<Dir>(i, span.right, targets, out, ahead);
    i = span.right > i ? span.right : i;
    for (; i < width; ++i) {
      Step<Dir>(i, SharesOf<Kernel>(EdgeWeights<Kernel>(i, width, height)), targets, out, ahead);
    }
  }
};

template <class Kernel>
bool DiffuseVector(const float* targets, size_t targetStride, int32_t width, int32_t height,
                   const InkPlane& plane, uint8_t* out, size_t outStride, const RowGate* gate) {
  if (width <= 0 || height <= 0) return true;
  const size_t rowFloats = kChannels * (static_cast<size_t>(width) + 2 * kMargin);
  platform::OwnedBlock block =
      platform::OwnedBlock::Allocate(sizeof(float) * rowFloats * Kernel::kRows);
  if (!block || block.Lock() == nullptr) return false;
  VectorDiffuser<Kernel> d{plane, width, height, {}};
  for (int32_t k = 0; k < Kernel::kRows; ++k) {
    d.rows[k] = reinterpret_cast<float*>(block.data()) + rowFloats * k;
  }
  for (int32_t y = 0; y < height; ++y) {
    if (gate != nullptr) gate->wait(gate->context, y);
    const float* row = targets + static_cast<size_t>(y) * targetStride;
    uint8_t* outRow = out + static_cast<size_t>(y) * outStride;
    if (y % 2 == 0) {
      d.template Row<1>(row, outRow);
    } else {
      d.template Row<-1>(row, outRow);
    }
    float* done = d.rows[0];
    for (int32_t k = 0; k + 1 < Kernel::kRows; ++k) d.rows[k] = d.rows[k + 1];
    d.rows[Kernel::kRows - 1] = done;
    std::memset(done, 0, sizeof(float) * rowFloats);
  }
  return true;
}

}  // namespace

bool DiffuseDots(DiffusionKernel kernel, const float* cover, size_t coverStride, int32_t width,
                 int32_t height, uint8_t* dots, size_t dotStride) {
  switch (kernel) {
    case DiffusionKernel::kFloydSteinberg:
      return DiffuseMono<FloydSteinberg>(cover, coverStride, width, height, dots, dotStride);
    case DiffusionKernel::kAtkinson:
      return DiffuseMono<Atkinson>(cover, coverStride, width, height, dots, dotStride);
    case DiffusionKernel::kJarvis:
      return DiffuseMono<Jarvis>(cover, coverStride, width, height, dots, dotStride);
  }
  return false;
}

bool DiffuseInks(DiffusionKernel kernel, const float* targets, size_t targetStride,
                 int32_t width, int32_t height, const InkPlane& plane, uint8_t* inks,
                 size_t inkStride, const RowGate* gate) {
  switch (kernel) {
    case DiffusionKernel::kFloydSteinberg:
      return DiffuseVector<FloydSteinberg>(targets, targetStride, width, height, plane, inks,
                                           inkStride, gate);
    case DiffusionKernel::kAtkinson:
      return DiffuseVector<Atkinson>(targets, targetStride, width, height, plane, inks,
                                     inkStride, gate);
    case DiffusionKernel::kJarvis:
      return DiffuseVector<Jarvis>(targets, targetStride, width, height, plane, inks,
                                   inkStride, gate);
  }
  return false;
}

}  // namespace dedovezir
