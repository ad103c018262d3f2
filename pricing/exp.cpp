// Correctly rounded e^x: special cases, then the fast path of
// exp_fast_path.h with its rounding test, then, for the few arguments it
// cannot decide (about one in 65,000, exp_fast_path.h says of which) and for
// the results near overflow or below the normal range, the accurate path.

#include <bit>
#include <cstdint>
#include <limits>

#include "pricing/elementary_detail.h"
#include "pricing/elementary_functions.h"
#include "pricing/exp_fast_path.h"
#include "pricing/float_environment.h"
#include "pricing/unguarded.h"
#include "pricing/wide_fixed.h"

namespace tavrix {

namespace detail {

// The accurate path, for 2^-54 <= |x| <= 746: e^x as 2^k times a 256-bit
// fixed-point mantissa with a relative error below 2^-245 (wide_fixed.h),
// rounded once. That is correct because no e^x comes that close to a
// rounding boundary, the midpoint of two doubles. Lefevre and Muller,
// "Worst Cases for Correct Rounding of the Elementary Functions in Double
// Precision" (15th IEEE Symposium on Computer Arithmetic, 2001), searched
// every binary64 argument; the worst they give is x = 0x1.9e9cbbfd6080bp-31.
// Its e^x has, after its first 53 bits, a 1 (the rounding bit) and then 57
// zeros before the next 1: it lies above the midpoint 0x1.000000033d3978p+0
// (of 0x1.000000033d397p+0 and 0x1.000000033d398p+0, to which it rounds) by
// 2^-110.6 of itself, between 2^-(53 + 1 + 57) and 2^-(53 + 57), or 2^-58.6
// units in the last place. The accurate path's 2^-245 is far below that, so
// rounding its result once gives the right double. e^x is never a midpoint
// itself for x != 0 (it is transcendental), so there are no ties. Below the
// normal range the boundaries are fewer (a subset of the same 54-bit grid),
// so the bound holds there too.
double ExpAccurate(double x)
{
    const ScaledWideFixed e = WideExp(WideFixed::FromDouble(x), x);
    return e.mantissa.RoundToDouble(e.exponent);
}

}  // namespace detail

double detail::ExpUnguarded(double x)
{
    bool accepted;
    const double fast = detail::ExpFastPath(x, accepted);
    if (accepted)
        return fast;

    if (x != x)
        return x + x;  // NaN in, NaN out
    // e^x rounds to +inf from ln(DBL_MAX + ulp/2) = 709.78271289338400 on,
    // and to +0 up to ln(2^-1075) = -745.13321910194122; the accurate path
    // handles the neighbourhoods of both, these are far beyond them.
    if (x > 710.0)
        return std::numeric_limits<double>::infinity();
    if (x < -746.0)
        return 0.0;
    // For 0 < |x| <= 2^-54, 1 - 2^-54 <= 1 + x < e^x < 1 + x + x^2 < 1 + 2^-53:
    // strictly between the midpoints around 1, so e^x rounds to 1.
    if (std::bit_cast<std::uint64_t>(x) << 1 <= std::bit_cast<std::uint64_t>(0x1p-54) << 1)
        return 1.0;
    return detail::ExpAccurate(x);
}

double Exp(double x)
{
    return detail::InLibraryEnvironment([&] { return detail::ExpUnguarded(x); });
}

}  // namespace tavrix
