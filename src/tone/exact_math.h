// Powers, exponentials and cube roots for building tables, computed with nothing but IEEE
// additions, multiplications and divisions (and the exact scaling by powers of two), so that
// every platform builds the very same tables: libm's exp, log and pow may differ in their last
// bit between systems, and a table entry that rounds the other way changes a dot.
#pragma once

namespace dedovezir::exact {

// e^x, for |x| below 700.
double Exp(double x);

// The natural logarithm of x > 0 (0 and below give -1e300).
double Log(double x);

// x^y for x >= 0 (0^y is 0 for y > 0, 1 for y == 0).
double Pow(double x, double y);

// The real cube root, of any sign.
double Cbrt(double x);

}  // namespace dedovezir::exact
