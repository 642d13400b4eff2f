// The plain error diffusion, one row at a time, and the dispatch to the rows in flight
// (error_diffusion_sse2.cpp, error_diffusion_avx2.cpp) where the registers can carry them.
#include "halftone/error_diffusion.h"

#include <cstddef>

#include "halftone/error_diffusion_internal.h"
#include "halftone/pattern_table.h"
#include "platform/memory_block.h"

namespace dedovezir {

namespace {

using namespace diffusion;

StepIndex BuildStepIndex() {
  uint8_t table[64] = {};
  BuildPatternTable(255, table);
  StepIndex index{};
  for (int k = 15; k >= 0; --k) {
    const uint8_t* entry = table + 4 * k;
    index.of[entry[0] / 255][entry[1] / 255][entry[2] / 85] = static_cast<uint8_t>(k);
  }
  return index;
}

// Every sum a pixel can see divided by 48 toward zero, looked up: fewer instructions on
// the chain from one pixel's error to the next than the multiply and shifts of a division.
struct Quotients {
  int8_t of[2 * kMaxSum + 1];
};

constexpr Quotients BuildQuotients() {
  Quotients q{};
  for (int32_t n = -kMaxSum; n <= kMaxSum; ++n) {
    q.of[n + kMaxSum] = static_cast<int8_t>(n / kDivisor);
  }
  return q;
}

// Red has four steps (0, 85, 170, 255, stepping at 43, 128 and 213): the step of every
// adjusted value a pixel can reach, and its error, looked up in place of three comparisons
// and a multiply.
struct RedSteps {
  uint8_t step[kHighestAdjusted - kLowestAdjusted + 1];
  int8_t error[kHighestAdjusted - kLowestAdjusted + 1];
};

constexpr RedSteps BuildRedSteps() {
  RedSteps r{};
  for (int32_t a = kLowestAdjusted; a <= kHighestAdjusted; ++a) {
    const int32_t step = (a >= 43) + (a >= 128) + (a >= 213);
    r.step[a - kLowestAdjusted] = static_cast<uint8_t>(step);
    r.error[a - kLowestAdjusted] = static_cast<int8_t>(a - 85 * step);
  }
  return r;
}

// Row y on its own, from the errors of the two rows before (`last`, `older`), its own errors
// into `errors` (which may be `older`), with a row of `sums` to work in. Per channel the
// nearest step is found on its own (by comparison for blue and green, by lookup for red): the
// pattern colours are every combination of the steps and the distance is a sum over the
// channels, so the nearest pattern is the nearest step in each channel. The midpoints between
// steps are not whole numbers, so there are no ties.
void DiffuseRow(const Diffusion& d, int32_t y, const int16_t* last, const int16_t* older,
                int16_t* errors, int16_t* sums) {
  static constexpr Quotients kQuotients = BuildQuotients();
  const int8_t* const quotient = kQuotients.of + kMaxSum;
  static constexpr RedSteps kRedSteps = BuildRedSteps();
  const uint8_t* const redStep = kRedSteps.step - kLowestAdjusted;
  const int8_t* const redError = kRedSteps.error - kLowestAdjusted;
  const uint8_t* mapBlue = d.maps[0];
  const uint8_t* mapGreen = d.maps[1];
  const uint8_t* mapRed = d.maps[2];

  // In locals: the level bytes stored may alias any memory the compiler cannot see to be
  // local.
  const size_t width = d.width;
  const StepIndex index = d.index;
  // The sums at the entries of their pixels, so that a row of sums leaves the margins of
  // the error row it may become as zero as it found them.
  SumEarlierRows<1, 0>(last, older, sums + 6, width);
  const uint8_t* in = d.source + static_cast<size_t>(y) * d.stride;
  uint8_t* levels = d.destination + static_cast<size_t>(y) * d.levelStride;
  const int16_t* sum = sums + 6;
  int16_t* error = errors + 6;
  // Errors of the two pixels before, which the current row's weights pass on; as wide as
  // a pointer, since the sums they go into index tables.
  ptrdiff_t b1 = 0, b2 = 0, g1 = 0, g2 = 0, r1 = 0, r2 = 0;
  for (size_t x = 0; x < width; ++x, in += 3, sum += 3, error += 3) {
    const ptrdiff_t ab = mapBlue[in[0]] + quotient[sum[0] + kNext * b1 + kAfter * b2];
    const ptrdiff_t ag = mapGreen[in[1]] + quotient[sum[1] + kNext * g1 + kAfter * g2];
    const ptrdiff_t ar = mapRed[in[2]] + quotient[sum[2] + kNext * r1 + kAfter * r2];
    const ptrdiff_t blue = ab >= 128;
    const ptrdiff_t green = ag >= 128;
    const int32_t red = redStep[ar];
    b2 = b1;
    g2 = g1;
    r2 = r1;
    b1 = ab - 255 * blue;
    g1 = ag - 255 * green;
    r1 = redError[ar];
    error[0] = static_cast<int16_t>(b1);
    error[1] = static_cast<int16_t>(g1);
    error[2] = static_cast<int16_t>(r1);
    levels[x] = index.of[blue][green][red];
  }
}


// The path an image of `width` pixels takes when `path` is asked for.
DiffusionPath PathFor(DiffusionPath path, size_t width) {
  if (path == DiffusionPath::kEightRows256) {
#ifdef DEDOVEZIR_DIFFUSION_AVX2
    if (width >= kNarrowestInFlight256) return path;
#endif
    path = DiffusionPath::kFourRows128;
  }
  if (path == DiffusionPath::kFourRows128) {
#ifdef DEDOVEZIR_DIFFUSION_WAVEFRONT
    if (width >= kNarrowestInFlight) return path;
#endif
    path = DiffusionPath::kRowByRow;
  }
  (void)width;
  return path;
}

bool Diffuse(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
             size_t stride, const uint8_t (*channelMaps)[256], DiffusionPath asked) {
  uint8_t identity[3][256];
  if (channelMaps == nullptr) {
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < 256; ++v) identity[c][v] = static_cast<uint8_t>(v);
    }
    channelMaps = identity;
  }
  const uint64_t pixels = width > 0 ? static_cast<uint64_t>(width) : 0;
  const Diffusion d{source,
                    destination,
                    height,
                    static_cast<size_t>(pixels),
                    stride,
                    static_cast<size_t>((pixels + 3) & ~uint64_t{3}),
                    channelMaps,
                    BuildStepIndex()};
  const DiffusionPath path = PathFor(asked, d.width);
  // The plain rows and the four rows in flight keep six error rows, the eight rows ten.
  const size_t rowCount = path == DiffusionPath::kEightRows256 ? kErrorRows : 6;
  const size_t entries = RowEntries(d.width);
  static_assert(3 * sizeof(int16_t) == 6);
  platform::OwnedBlock block =
      platform::OwnedBlock::Allocate(6 * uint64_t{rowCount} * (uint64_t{d.width} + 4));
  if (!block) return false;
  uint8_t* memory = block.Lock();
  if (memory == nullptr) return false;
  int16_t* rows[kErrorRows] = {};
  for (size_t r = 0; r < rowCount; ++r) {
    rows[r] = reinterpret_cast<int16_t*>(memory) + r * entries;
  }

  // The row kept last in rows[1], the one before in rows[0]. Row by row, rows[2] holds the
  // sums of both, and each new row's errors replace the older one's once they are summed.
  auto diffuseRow = [&d, &rows](int32_t y) {
    DiffuseRow(d, y, rows[1], rows[0], rows[0], rows[2]);
    int16_t* const older = rows[0];
    rows[0] = rows[1];
    rows[1] = older;
  };
  int32_t y = 0;
  // Rows in flight write their levels while the rows above still have pixels to read; from
  // the second set of rows on, every level byte lies below every unread source byte (the
  // level rows are a third as long as the pixel rows). The first set runs row by row, the
  // sets after it in flight, and the rows left of the last whole set row by row.
  switch (path) {
    case DiffusionPath::kEightRows256:
#ifdef DEDOVEZIR_DIFFUSION_AVX2
      for (; y < kRowsInFlight256 && y < height; ++y) diffuseRow(y);
      y = DiffuseInFlight256(d, y, rows);
#endif
      break;
    case DiffusionPath::kFourRows128:
#ifdef DEDOVEZIR_DIFFUSION_WAVEFRONT
      for (; y < kRowsInFlight && y < height; ++y) diffuseRow(y);
      y = DiffuseInFlight(d, y, rows);
#endif
      break;
    case DiffusionPath::kRowByRow:
      break;
  }
  for (; y < height; ++y) diffuseRow(y);
  return true;
}

DiffusionPath WidestPath() {
  static const DiffusionPath widest = [] {
    for (const DiffusionPath path : {DiffusionPath::kEightRows256, DiffusionPath::kFourRows128}) {
      if (DiffusionPathRuns(path)) return path;
    }
    return DiffusionPath::kRowByRow;
  }();
  return widest;
}

}  // namespace

bool DiffusionPathRuns(DiffusionPath path) {
  switch (path) {
    case DiffusionPath::kRowByRow:
      return true;
    case DiffusionPath::kFourRows128:
#ifdef DEDOVEZIR_DIFFUSION_WAVEFRONT
      return true;
#else
      return false;
#endif
    case DiffusionPath::kEightRows256:
#ifdef DEDOVEZIR_DIFFUSION_AVX2
      return Avx2Runs();
#else
      return false;
#endif
  }
  return false;
}

bool ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                    size_t stride, const uint8_t (*channelMaps)[256]) {
  return Diffuse(source, destination, height, width, stride, channelMaps, WidestPath());
}

bool ErrorDiffusion(const uint8_t* source, uint8_t* destination, int32_t height, int32_t width,
                    size_t stride) {
  return ErrorDiffusion(source, destination, height, width, stride, nullptr);
}

bool ErrorDiffusionBy(DiffusionPath path, const uint8_t* source, uint8_t* destination,
                      int32_t height, int32_t width, size_t stride,
                      const uint8_t (*channelMaps)[256]) {
  if (!DiffusionPathRuns(path)) return false;
  return Diffuse(source, destination, height, width, stride, channelMaps, path);
}

}  // namespace dedovezir
