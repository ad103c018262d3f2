// Correctly rounded natural logarithm: special cases, a fast path with an
// error bound and a rounding test, and for the few arguments it cannot
// decide, an accurate path built on the one of Exp. They are about one in
// 46,000 of the pricer's: in samples of 10^8 quotients S/K of S and K
// uniform in [1, 1000], from one in 45,000 to one in 47,000 by the seed
// (bench/elementary_bench.cpp counts them); and one in 44,000 of 10^8
// positive doubles drawn uniformly over their bit patterns.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pricing/elementary_detail.h"
#include "pricing/elementary_functions.h"
#include "pricing/elementary_tables.h"
#include "pricing/float_environment.h"
#include "pricing/unguarded.h"
#include "pricing/wide_fixed.h"

namespace tavrix {

namespace detail {

namespace {

struct DoubleDouble {
    double hi;
    double lo;
};

// hi + lo = a + b exactly, if a = 0 or the exponent of a is at least that
// of b (as it is when |a| >= |b|).
DoubleDouble FastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// log x as high + low for a positive normal x = 2^e m with bits ix, plus
// `exponentOffset` in e (for subnormal x, scaled by 2^52 first).
//
// log x ~ high + low (not normalised: |low| < 2^-31, or < 2^-21.5 |high|
// near 1). Error bound: |high + low - log x| < 2^-70 |high|, shown in the
// comments.
[[gnu::always_inline]] inline LogParts LogFastPathCore(std::uint64_t ix, int exponentOffset)
{
    // x = 2^e m with m in [0x1.6p-1, 0x1.6p+0), so that m is close to 1 when
    // x is: no cancellation between e ln2 and log m.
    constexpr std::uint64_t kOff = 0x3FE6000000000000;
    const std::uint64_t t = ix - kOff;
    const int e = static_cast<int>(static_cast<std::int64_t>(t) >> 52) + exponentOffset;
    const std::uint64_t mBits = ix - (t & (std::uint64_t{0xFFF} << 52));
    const std::uint64_t interval = (t >> 42) & 1023;
    const double c = kLogC[interval];
    const LogTableEntry& entry = kLogTable[interval];

    // r = m c - 1 = a + b, each exact, with a of at most 26 bits. mh is m
    // rounded to 26 bits, a multiple of 2^-26 (m < 1, unless mh = 1) or of
    // 2^-25, and |ml| = |m - mh| is at most half that. c has 11 bits, a
    // multiple of 2^-10 (c >= 1, where m < 1) or of 2^-11 (c <= 1, m >= 1),
    // and the generator of the table checks that |m c - 1| < 2^-10 - 2^-26
    // where c != 1. So:
    //  - mh c (37 bits) is exact, and a = mh c - 1 too (Sterbenz: mh c lies
    //    within 2^-9 of 1); a is a multiple of 2^-36 (of 2^-26 where c = 1)
    //    and |a| <= |m c - 1| + |ml c| < 2^-10: 26 bits at most;
    //  - ml = m - mh is exact (Sterbenz), and so is b = ml c (38 bits),
    //    |b| < 2^-26;
    //  - r = a + b is exact: m c - 1 is a multiple of 2^-63 and below 2^-10
    //    in magnitude (where c = 1, for m in [1 - 2^-11, 1 + 2^-10), it is
    //    m - 1), so it fits in 53 bits.
    const double m = std::bit_cast<double>(mBits);
    // (Rounded by adding half a unit of the 26th bit to the bits of m and
    // cutting the rest: a carry into the exponent is right.)
    const double mh = std::bit_cast<double>((mBits + (std::uint64_t{1} << 26)) & ~((std::uint64_t{1} << 27) - 1));
    const double a = mh * c - 1.0;
    const double b = (m - mh) * c;
    const double r = a + b;

    // log x = e ln2 + (-log c) + log1p(r), with aHi + aLo for the first two.
    // e * kLogLn2Hi is exact (|e| <= 1075, 42 bits) and a multiple of 2^-42,
    // as is minusLogHi, so their sum (below 2^10) is exact too. aLo, below
    // 2^-33, errs by < 2^-85.9 (its two roundings, 2^-87 each, e times the
    // 2^-102 left out of ln 2, and the 2^-97 left out of -log c).
    const double ed = e;
    const double aHi = ed * kLogLn2Hi + entry.minusLogHi;
    const double aLo = ed * kLogLn2Lo + entry.minusLogLo;

    // -r^2/2 = qh + ql: qh = -a^2/2 is exact (a has 26 bits), and
    // ql = -(a b + b^2/2) = -(b/2)(a + r), below 2^-36, errs by < 2^-52 of
    // itself. Where c = 1, ql is small next to r as well: either |r| is below
    // half a unit of mh, mh = 1 and a = 0, or |a| <= |r| + |ml| <= 2 |r|; so
    // |ql| < 2^-26 (3/2) |r| = 2^-25.4 |r|.
    const double qh = (-0.5 * a) * a;
    const double ql = (-0.5 * b) * (a + r);

    // log1p(r) = r - r^2/2 + r^3 Q(r) + D, Q holding the Taylor terms up to
    // r^7/7 (Estrin's scheme), |D| <= |r|^8 / (8 (1 - |r|)) < 2^-82.99.
    // Q (about 1/3, summed with q0 last) errs by < 2^-54 with the rounding of
    // its coefficients; r^3 by two roundings and the product by one more:
    // |poly - r^3 Q(r)| < 2^-82.4 (|r|^3/2^-30 of that, in general).
    const double r2 = r * r;
    const double q = kLogQ[0] + ((r * kLogQ[1] + r2 * (kLogQ[2] + r * kLogQ[3])) + (r2 * r2) * kLogQ[4]);
    const double poly = (r2 * r) * q;

    // hi + lo = (aHi + a) + (qh + b) + [low terms]:
    //  - aHi + a is exact, a multiple of 2^-42 below 2^10 (a is a multiple
    //    of 2^-36 or of 2^-26);
    //  - qh + b is exact: both are multiples of 2^-73, and the sum is below
    //    2^-20.95 (where c = 1 both are multiples of 2^-53 and smaller);
    //  - Fast2Sum of the two is exact: aHi + a is 0, or at least 2^-11.01 in
    //    magnitude (far from 1), or it is a (e = 0, c = 1), a multiple of
    //    2^-26 (of 2^-25 above 1) and so at least twice |b| (at most half
    //    that unit) plus 2^-11 |a| >= |qh|: no larger exponent than a's;
    //  - low (below 2^-31) takes three roundings of at most 2^-87, 2^-87
    //    and 2^-85 (where e = 0, c = 1, aLo = 0 and so two: 2^-78.4 |r|
    //    and 2^-74.5 |r|).
    const DoubleDouble s = FastTwoSum(aHi + a, qh + b);
    const double low = (s.lo + (ql + aLo)) + poly;
    // The bound, by cases:
    //  - e = 0 and c = 1 (x in [1 - 2^-11, 1 + 2^-10)): aHi = aLo = 0, and
    //    every error is relative to |r|: the series 2^-73, the polynomial
    //    2^-72.4, low 2^-74.4, ql 2^-77.4: < 2^-71.44 |r|, and
    //    |log x| >= |r| (1 - 2^-11), so < 2^-71.4 |log x|;
    //  - otherwise |log x| > 2^-11 and the errors are absolute: aLo 2^-85.9,
    //    the series 2^-83, the polynomial 2^-82.4, low 2^-84.4, ql 2^-88:
    //    < 2^-81.4 in all, that is < 2^-70.4 |log x|.
    // With |high| >= |log x| (1 - 2^-20), high + low is within 2^-70 |high|
    // of log x.
    return {s.hi, low};
}

// The accurate path: Y = high + low from the fast path, then
// log x = Y + log1p(x e^-Y - 1), with e^-Y from the accurate exponential
// (relative error < 2^-245) and the series of log1p in the same 256-bit
// fixed point. |x e^-Y - 1| < 2^-57, so a few terms suffice; the result errs
// by less than 2^-244 absolute, which is below 2^-190 relative since
// |log x| >= 2^-54 for every double x != 1. Lefevre and Muller, "Worst Cases
// for Correct Rounding of the Elementary Functions in Double Precision"
// (15th IEEE Symposium on Computer Arithmetic, 2001), found no binary64 x
// for which log x comes much nearer a rounding boundary than a relative
// 2^-(53 + 1 + 60) (log of their x = 0x1.ac50b409c8aeep+8 has a 1 and then 60
// ones after its 53 bits); and log x is transcendental for x != 1, so there
// are no ties.
double LogAccurateCore(std::uint64_t ix, int exponentOffset)
{
    const LogParts y = LogFastPathCore(ix, exponentOffset);
    const WideFixed logApprox = WideFixed::FromDouble(y.high) + WideFixed::FromDouble(y.low);
    const ScaledWideFixed inverse = WideExp(-logApprox, -y.high);  // ~ 1/x

    // x = f 2^g with f in [0.5, 1) exactly: f holds x's 53 bits.
    const double f = std::bit_cast<double>((ix & ((std::uint64_t{1} << 52) - 1)) | 0x3FE0000000000000);
    const int g = static_cast<int>(ix >> 52) - 1022 + exponentOffset;
    const WideFixed d =
        (WideFixed::FromDouble(f) * inverse.mantissa).Scaled(g + inverse.exponent) - WideFixed::FromInt(1);

    // log1p(d) = d - d^2/2 + d^3/3 - ..., until the power is 0 in this format.
    WideFixed sum = d;
    WideFixed power = d;
    for (std::uint32_t n = 2; n < 40; ++n) {
        power = power * d;
        if (power.IsZero())
            break;
        const WideFixed term = power / n;
        sum = n % 2 ? sum + term : sum - term;
    }
    return (logApprox + sum).RoundToDouble(0);
}

// The bits of a positive finite x, subnormals scaled by 2^52 (exactly)
// into the normal range, with the exponent that scaling adds.
void Normalise(double x, std::uint64_t& ix, int& exponentOffset)
{
    ix = std::bit_cast<std::uint64_t>(x);
    exponentOffset = 0;
    if (ix < 0x0010000000000000) {
        ix = std::bit_cast<std::uint64_t>(x * 0x1p52);
        exponentOffset = -52;
    }
}

// Log of a positive finite x from its bits (a subnormal x scaled by 2^52,
// with exponentOffset -52): the fast path where its rounding test proves it
// right, else the accurate path.
[[gnu::always_inline]] inline double LogPositive(std::uint64_t ix, int exponentOffset)
{
    const LogParts y = LogFastPathCore(ix, exponentOffset);
    if (LogRoundingTestPasses(y)) [[likely]]
        return y.high + y.low;
    return LogAccurateCore(ix, exponentOffset);
}

// Apart, so that the common path of Log carries no exponent offset.
[[gnu::noinline]] double LogSubnormal(double x)
{
    std::uint64_t ix;
    int exponentOffset;
    Normalise(x, ix, exponentOffset);
    return LogPositive(ix, exponentOffset);
}

}  // namespace

double LogAccurate(double x)
{
    std::uint64_t ix;
    int exponentOffset;
    Normalise(x, ix, exponentOffset);
    return LogAccurateCore(ix, exponentOffset);
}

LogParts LogFastPathParts(double x)
{
    std::uint64_t ix;
    int exponentOffset;
    Normalise(x, ix, exponentOffset);
    return LogFastPathCore(ix, exponentOffset);
}

}  // namespace detail

double detail::LogUnguarded(double x)
{
    const std::uint64_t ix = std::bit_cast<std::uint64_t>(x);
    constexpr std::uint64_t kSmallestNormal = 0x0010000000000000;
    constexpr std::uint64_t kInfinity = 0x7FF0000000000000;
    if (ix - kSmallestNormal >= kInfinity - kSmallestNormal) [[unlikely]] {
        // Not a positive normal number.
        if (x != x)
            return x + x;
        if (x == 0)
            return -std::numeric_limits<double>::infinity();
        if (x < 0)
            return std::numeric_limits<double>::quiet_NaN();
        if (ix == kInfinity)
            return x;
        return detail::LogSubnormal(x);
    }
    return detail::LogPositive(ix, 0);
}

double Log(double x)
{
    return detail::InLibraryEnvironment([&] { return detail::LogUnguarded(x); });
}

}  // namespace tavrix
