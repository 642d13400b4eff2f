#include "tone/exact_math.h"

#include <cmath>

namespace dedovezir::exact {
namespace {

constexpr double kLn2 = 0.693147180559945309417232121458176568;
constexpr double kSqrtHalf = 0.707106781186547524400844362104849039;

}  // namespace

double Exp(double x) {
  // x = n ln 2 + r with |r| <= ln 2 / 2, then the Taylor series of e^r to far below one ulp.
  const double n = std::floor(x / kLn2 + 0.5);
  const double r = x - n * kLn2;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k <= 22; ++k) {
    term = term * r / k;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(n));
}

double Log(double x) {
  if (!(x > 0.0)) return -1e300;
  // x = m 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <
  // 0.172, whose odd series reaches one ulp within 12 terms.
  int e = 0;
  double m = std::frexp(x, &e);  // [0.5, 1)
  if (m < kSqrtHalf) {
    m *= 2.0;
    --e;
  }
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double power = s;
  double sum = 0.0;
  for (int k = 0; k < 14; ++k) {
    sum += power / (2 * k + 1);
    power *= s2;
  }
  return 2.0 * sum + e * kLn2;
}

double Pow(double x, double y) {
  if (y == 0.0) return 1.0;
  if (x <= 0.0) return 0.0;
  if (x == 1.0) return 1.0;
  return Exp(y * Log(x));
}

double Cbrt(double x) {
  if (x == 0.0) return 0.0;
  const double magnitude = x < 0 ? -x : x;
  // A start within a few parts in 1e15, then one Newton step.
  double r = Exp(Log(magnitude) / 3.0);
  r = r - (r * r * r - magnitude) / (3.0 * r * r);
  return x < 0 ? -r : r;
}

}  // namespace dedovezir::exact
