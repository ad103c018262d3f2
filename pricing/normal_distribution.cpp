// The normal distribution from the scaled tail R and exact squares; the
// bounds of R and S are derived in normal_distribution.h, the rest here.

#include "pricing/normal_distribution.h"

#include <cmath>
#include <limits>

#include "pricing/elementary_functions.h"
#include "pricing/float_environment.h"
#include "pricing/normal_pieces.h"
#include "pricing/normal_tables.h"
#include "pricing/unguarded.h"

namespace tavrix {

namespace detail {

namespace {

constexpr double kInverseSqrtTwoPi = 0x1.9884533d43651p-2;  // 1/sqrt(2 pi), correctly rounded

// The asymptotic series of R and S beyond 24, 1/sqrt(2 pi) folded in:
// (-1)^n (2n-1)!! / sqrt(2 pi) and (-1)^n (2n+1)!! / sqrt(2 pi). The double
// factorials are exact integers below 2^53; each coefficient is one rounding
// of one of them times the rounded constant, within 1 u, which moves the sum
// by at most 1 u / 576 beyond the first term, whose coefficient is the
// constant itself (0.5 u).
constexpr int kTailTerms = 10;
constexpr double kTailSeriesR[kTailTerms] = {
    kInverseSqrtTwoPi * 1,       -kInverseSqrtTwoPi * 1,        kInverseSqrtTwoPi * 3,     -kInverseSqrtTwoPi * 15,
    kInverseSqrtTwoPi * 105,     -kInverseSqrtTwoPi * 945,      kInverseSqrtTwoPi * 10395, -kInverseSqrtTwoPi * 135135,
    kInverseSqrtTwoPi * 2027025, -kInverseSqrtTwoPi * 34459425,
};
constexpr int kSlopeTerms = 11;
constexpr double kTailSeriesS[kSlopeTerms] = {
    kInverseSqrtTwoPi * 1,          -kInverseSqrtTwoPi * 3,          kInverseSqrtTwoPi * 15,
    -kInverseSqrtTwoPi * 105,       kInverseSqrtTwoPi * 945,         -kInverseSqrtTwoPi * 10395,
    kInverseSqrtTwoPi * 135135,     -kInverseSqrtTwoPi * 2027025,    kInverseSqrtTwoPi * 34459425,
    -kInverseSqrtTwoPi * 654729075, kInverseSqrtTwoPi * 13749310575,
};

template <int Terms>
inline double Series(const double (&coefficients)[Terms], double v)
{
    double sum = coefficients[Terms - 1];
    for (int i = Terms - 2; i >= 0; --i)
        sum = sum * v + coefficients[i];
    return sum;
}

}  // namespace

double ScaledTail(double x)
{
    if (x < kNormalReach) {
        const PieceOffset piece = PieceOf(x);
        return PieceValue(kScaledTail[piece.k], piece.w);
    }
    // x >= 24, +inf (0) or NaN (NaN). x x overflows beyond 2^512, where v
    // is then 0 and the series' first term is the value to far below 1 u.
    const double v = 1 / (x * x);
    return Series(kTailSeriesR, v) / x;
}

double ScaledTailSlope(double x)
{
    if (x < kNormalReach) {
        const PieceOffset piece = PieceOf(x);
        return PieceValue(kScaledTailIntegral[piece.k], piece.w);
    }
    const double square = x * x;
    return Series(kTailSeriesS, 1 / square) / square;
}

ExactSquare SquareOf(double x)
{
    // Veltkamp's split into two halves of 26 bits, each product of halves
    // exact; the sum of the partial products' errors is the exact low part.
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double c = kSplit * x;
    const double h = c - (c - x);
    const double l = x - h;
    const double high = x * x;
    const double low = ((h * h - high) + 2 * h * l) + l * l;
    return {high, low};
}

double ExpOfMinusTimes(double high, double low, double factor)
{
    // e^(-low) = 1 - low + low^2/2 - ..., |low| <= 2^-40 high: the terms
    // left out are below 2^-80 of the value for high < 746 (and beyond,
    // the result is 0 either way). factor (1 - low) rounds once (0.5 u;
    // factor low is below 2^-30 factor, its rounding negligible); Exp is
    // correctly rounded (0.5 u); the product rounds once (0.5 u).
    const double scaled = factor - factor * low;
    if (high < 700)
        return ExpUnguarded(-high) * scaled;
    // e^-high alone would be subnormal, rounded twice over: take its two
    // halves (high / 2 exact), each normal, and round into the subnormals
    // once, at the last product. Two more roundings: 2.5 u in all.
    const double half = ExpUnguarded(-(high / 2));
    return (half * scaled) * half;
}

}  // namespace detail

namespace {

constexpr double kInverseSqrtTwoPi = 0x1.9884533d43651p-2;
constexpr double kSqrtTwo = 0x1.6a09e667f3bcdp0;         // sqrt(2), correctly rounded
constexpr double kInverseSqrtPi = 0x1.20dd750429b6dp-1;  // 1/sqrt(pi), correctly rounded

// Phi(-a) for a >= 0: e^(-a^2/2) R(a), with a^2/2 = high/2 + low/2 exactly.
// R within 2.3 u, the exponential's part within 1.5 u (2.5 u where
// a^2/2 >= 700): below 3.8 u, and 4.8 u where a > 37.4 (results below
// 2^-1010, subnormal from a = 37.5). Beyond 40 the value is below 2^-1100
// and rounds to 0.
double LowerTail(double a)
{
    if (!(a <= 40))
        return a > 40 ? 0.0 : a;  // NaN stays NaN
    const detail::ExactSquare square = detail::SquareOf(a);
    return detail::ExpOfMinusTimes(square.high / 2, square.low / 2, detail::ScaledTail(a));
}

// erfcx(z) for z >= 0: 2 R(z sqrt 2). The argument is off by at most u
// (the constant's 0.5 u and the product's rounding), which moves R by at
// most u times |x R'(x) / R(x)| = x S(x) / R(x), below 1 (0 at 0, rising
// towards 1 as 1 - 2/x^2): within 3.3 u.
double ScaledErfcOfPositive(double z)
{
    // Beyond 2^500 the argument's square overflows inside R; there
    // erfcx(z) = 1/(z sqrt(pi)) (1 - 1/(2 z^2) + ...) to far below 1 u.
    if (z > 0x1p500)
        return kInverseSqrtPi / z;
    return 2 * detail::ScaledTail(z * kSqrtTwo);
}

}  // namespace

static double NormalCdfInOurEnvironment(double x)
{
    // Below 0, the tail itself: 4.8 u. Above, 1 - Phi(-x) with Phi(-x) <=
    // 1/2 and within 3.8 u (x^2/2 >= 700 only where Phi(-x) is far below
    // 2^-53): the result is at least 1/2, off by 3.8 u Phi(-x) / (1 -
    // Phi(-x)) <= 3.8 u, plus 0.5 u for the subtraction: 4.3 u.
    if (x <= 0)
        return LowerTail(-x);
    if (x > 0)
        return 1 - LowerTail(x);
    return x;  // NaN
}

static double NormalDensityInOurEnvironment(double x)
{
    // The constant (0.5 u) and the exponential's part (1.5 u, 2.5 u where
    // x^2/2 >= 700): 2 u, 3 u.
    const double a = std::fabs(x);
    if (!(a <= 40))
        return a > 40 ? 0.0 : a;
    const detail::ExactSquare square = detail::SquareOf(a);
    return detail::ExpOfMinusTimes(square.high / 2, square.low / 2, kInverseSqrtTwoPi);
}

static double ErfcxInOurEnvironment(double x)
{
    if (x >= 0)
        return ScaledErfcOfPositive(x);
    if (!(x < 0))
        return x;  // NaN
    // 2 e^(x^2) - erfcx(-x): e^(x^2) = e^high (1 + low) within 1.5 u,
    // erfcx(-x) <= 1 within 3.3 u, the difference at least 1: within
    // (3 u + 3.3 u) / 1 + 0.5 u < 7 u (the worst just below 0, less
    // further out). e^(x^2) overflows below -26.65.
    if (x < -27)
        return std::numeric_limits<double>::infinity();
    const detail::ExactSquare square = detail::SquareOf(x);
    const double growth = detail::ExpUnguarded(square.high) * (1 + square.low);
    return 2 * growth - ScaledErfcOfPositive(-x);
}

static double ErfcInOurEnvironment(double x)
{
    // For x >= 0, e^(-x^2) erfcx(x): 3.3 u and 2.5 u, within 5.8 u; below
    // 2^-1100 beyond 28. For x < 0, 2 - erfc(-x): erfc(-x) <= 1, the result
    // at least 1, within 5.8 u + 0.5 u.
    const double a = std::fabs(x);
    double upper;
    if (!(a <= 28)) {
        upper = a > 28 ? 0.0 : a;  // NaN stays NaN
    } else {
        const detail::ExactSquare square = detail::SquareOf(a);
        upper = detail::ExpOfMinusTimes(square.high, square.low, ScaledErfcOfPositive(a));
    }
    return x < 0 ? 2 - upper : upper;
}

// The public functions, each in the library's floating-point environment
// whatever the caller's (float_environment.h).
double NormalCdf(double x)
{
    return detail::InLibraryEnvironment([&] { return NormalCdfInOurEnvironment(x); });
}

double NormalDensity(double x)
{
    return detail::InLibraryEnvironment([&] { return NormalDensityInOurEnvironment(x); });
}

double Erfcx(double x)
{
    return detail::InLibraryEnvironment([&] { return ErfcxInOurEnvironment(x); });
}

double Erfc(double x)
{
    return detail::InLibraryEnvironment([&] { return ErfcInOurEnvironment(x); });
}

}  // namespace tavrix
