#pragma once

// The fast path of Exp, inline so that a loop over a few independent
// arguments can run it lane by lane and GCC can vectorise it: no calls, no
// branches that depend on the data (everything is computed, then selected),
// table lookups by an integer index that is always in range.
//
// Contract of ExpFastPath(x, accepted):
//  - accepted is true only if -708 <= x <= 708 and the result is then exactly
//    the correctly rounded e^x (round to nearest, ties to even), which in that
//    domain is a normal number;
//  - otherwise (outside the domain, NaN, or a result the error bound cannot
//    prove correctly rounded) accepted is false and the returned value is
//    meaningless: the caller calls tavrix::Exp(x).
// The last is rare: about one argument in 65,000 of the pricer's, in samples
// of 10^8 arguments -d^2/2 with d uniform in [-6, 6] from one in 62,000 to
// one in 69,000 by the seed (bench/elementary_bench.cpp counts them; the
// rare arguments come in clusters, so samples spread more than chance
// alone would make them), and one in 67,000 of 10^8 uniform in [-708, 708].
// Every input is safe: no undefined behaviour, no trap with the exceptions
// masked, whatever x is.
//
// The proof of the error bound and of the rounding test is in the comments
// below; exp.cpp has the rest of Exp. The proof takes every operation as
// written and rounded on its own: code that includes this header must be
// compiled like pricing/, without fused multiply-add contraction
// (-ffp-contract=off, the default of GCC in ISO C++ mode) and without
// -ffast-math.

#include <bit>
#include <cmath>
#include <cstdint>

#include "pricing/elementary_functions.h"
#include "pricing/elementary_tables.h"
#include "pricing/unguarded.h"

namespace tavrix::detail {

// The largest |x| the fast path takes: e^708 < 2^1022 and e^-708 > 2^-1022,
// so the result and every step of the scaling are normal.
inline constexpr double kExpFastPathLimit = 708.0;

// high + low approximates 2^(j/512) e^r and scale = 2^m, where
// x = (512 m + j) ln2/512 + r; high lies in [0.9993, 1.9987] and |low| < 2^-20.87.
struct ExpParts {
    double high;
    double low;
    double scale;
};

// Absolute bound on |high + low - 2^(j/512) e^r| for |x| <= 708, derived below.
inline constexpr double kExpFastPathError = 0x1p-70;
// What the rounding test allows for: the bound, and the rounding of
// low +- kExpRoundingTestMargin itself (at most 2^-74).
inline constexpr double kExpRoundingTestMargin = 0x1p-69;

inline ExpParts ExpFastPathParts(double x)
{
    // Reduction. k = round(x 512/ln2), computed by adding 1.5 * 2^52, which
    // rounds to an integer: |x 512/ln2 - k| <= 1/2 + 2^-33 for |x| <= 708
    // (|k| <= 522972), so r = x - k ln2/512 has |r| <= 6.7691e-4 < 2^-10.52.
    constexpr double kShifter = 0x1.8p52;
    const double t = x * kExpInvLn + kShifter;
    const double kd = t - kShifter;
    // k + 1023 * 512 modulo 2^64, from the bits of t (t = 2^52 * 1.5 + k in
    // one binade): j = k mod 512 is its low 9 bits, and above them, for
    // |k| <= 522972 < 1023 * 512, it holds m + 1023, the biased exponent of
    // 2^m.
    constexpr std::uint64_t kBias = std::uint64_t{1023} << 9;
    const std::uint64_t kBiased = std::bit_cast<std::uint64_t>(t) - (std::bit_cast<std::uint64_t>(kShifter) - kBias);

    // kd * kExpLnHi is exact (19 + 34 bits), and so is the subtraction: for
    // k != 0, |x - kd Lhi| <= |x|, because kExpLnHi <= ln2/512 (Sterbenz).
    const double r1 = x - kd * kExpLnHi;
    const double q = kd * kExpLnLo;  // |q| < 2^-25.85, rounded by <= 2^-79
    // a1 = r1 rounded to a multiple of 2^-26 and a2 = r1 - a1 (|a2| <= 2^-27),
    // both exact: r1 + 1.5 * 2^26 lies in [2^26, 2^27), whose unit in the
    // last place is 2^-26. a1 has at most 16 bits, since |r1| < 2^-10.52.
    constexpr double kSplitter = 0x1.8p26;
    const double a1 = (r1 + kSplitter) - kSplitter;
    const double a2 = r1 - a1;
    // b = a2 - q (|b| < 2^-25.3), rounded by <= 2^-79; with |k| |ln2/512 -
    // Lhi - Llo| < 2^-79.3, a1 + b = r + d with |d| < 2^-77.4.
    const double b = a2 - q;

    // e^(a1 + b) = 1 + a1 + b + P(a1 + b) + E6, P(s) = s^2/2 + s^3/6 + s^4/24 +
    // s^5/120, |E6| <= |s|^6/720 e^|s| < 2^-72.66. P is evaluated (Estrin's
    // scheme, for a shorter chain of dependent steps) at s = fl(r1 - q),
    // |s - (a1 + b)| <= 2^-64 + 2^-79, which moves P by < 2^-74.5. Its own
    // evaluation: s^2 (0.5 + s c3) errs by < 3.001 * 2^-53 of itself (< 2^-22.05),
    // s^4 (c4 + s c5) by < 2^-97, their sum by <= 2^-76, the rounding of the
    // coefficients moves it by < 2^-87: < 2^-73.23 in all. So
    //   |p - (e^(a1+b) - 1 - a1 - b)| < 2^-72.66 + 2^-74.5 + 2^-73.23 < 2^-71.69.
    const double s = r1 - q;
    const double s2 = s * s;
    const double p = s2 * (0.5 + s * kExpC3) + (s2 * s2) * (kExpC4 + s * kExpC5);

    // T = 2^(j/512) = head + tail + e, |e| <= 2^-80, head of 27 bits (a
    // multiple of 2^-26), |tail| <= 2^-27.
    const double head = kExpHead[kBiased & 511];
    const double tail = kExpTail[kBiased & 511];

    // T e^r ~ (head + tail)(1 + a1 + b + p) = sh + [tail + tail a1 + (head + tail)(b + p)]:
    //  - head * a1 is exact (27 + 16 bits, a multiple of 2^-52), and so is
    //    sh = head + head a1: a multiple of 2^-52 in [0.9993, 1.9987];
    //  - w = tail + tail a1 (< 2^-26.99) errs by <= 2^-80 + 2^-91;
    //  - fl(head + tail) errs by <= 2^-53, times |b + p| < 2^-21.88: < 2^-74.88;
    //  - the products with b (< 2^-24.3) and p (< 2^-21.04) err by <= 2^-78
    //    and 2^-75, w + (head + tail) b (< 2^-24.09) by <= 2^-78 and
    //    v = that + (head + tail) p (< 2^-20.87) by <= 2^-74; b and p are
    //    multiplied apart so that v waits for p by one product and one sum.
    // Together < 2^-72.87 from the assembly, plus (head + tail) times the
    // 2^-71.69 above (< 2^-70.69), plus T e^s |d| (< 2^-76.4) and e^s |e|
    // (< 2^-79.99):
    //   |sh + v - T e^r| < 2^-70.38 < kExpFastPathError (absolute; T e^r < 2.002).
    // Underflow in the small terms (x close to 0) adds at most 2^-1074 a step.
    const double sh = head + head * a1;
    const double w = tail + tail * a1;
    const double ht = head + tail;
    const double v = (w + ht * b) + ht * p;

    // 2^m with m = floor(k / 512), built from its bits; unsigned wrap-around
    // keeps any x, in or out of the domain, free of undefined behaviour.
    const double scale = std::bit_cast<double>((kBiased >> 9) << 52);
    return {sh, v, scale};
}

// The rounding test. y = T e^r lies in [high + low - E, high + low + E],
// E = kExpFastPathError. The ends, pushed out by M = 2^-69 >= E + 2^-74
// (which covers the rounding of low +- M, below 2^-20.8), are computed as
// down = fl(high + fl(low - M)) <= RN(y) and up = fl(high + fl(low + M))
// >= RN(y), since rounding to nearest is monotonic. If they are equal, RN(y)
// is that double, and so is hi = RN(high + low), which lies between them too
// (the callers take hi rather than up because it is ready one addition
// sooner). Then e^x = 2^m y rounds to 2^m hi, since scaling by 2^m within
// the normal range commutes with rounding.
inline bool ExpRoundingTestPasses(const ExpParts& parts)
{
    const double up = parts.high + (parts.low + kExpRoundingTestMargin);
    const double down = parts.high + (parts.low - kExpRoundingTestMargin);
    return up == down;
}

inline double ExpFastPath(double x, bool& accepted)
{
    const ExpParts parts = ExpFastPathParts(x);
    const bool inDomain = std::fabs(x) <= kExpFastPathLimit;  // false for NaN
    accepted = inDomain & ExpRoundingTestPasses(parts);
    return (parts.high + parts.low) * parts.scale;
}

// Exp for code inside pricing/, inlined: the fast path where it decides,
// else the out-of-line Exp (in the environment its caller has set). The
// same doubles as tavrix::Exp.
inline double ExpInline(double x)
{
    const ExpParts parts = ExpFastPathParts(x);
    if (std::fabs(x) <= kExpFastPathLimit && ExpRoundingTestPasses(parts)) [[likely]]
        return (parts.high + parts.low) * parts.scale;
    return ExpUnguarded(x);
}

}  // namespace tavrix::detail
