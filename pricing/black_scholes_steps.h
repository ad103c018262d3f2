#pragma once

// The Black-Scholes steps, written once: the cumulative normal, d1 and d2,
// the call price and the put by parity. Every pricing in the program runs
// these operations: PriceOptions, the scalar search (inlined into each of
// its steps), the batch search (on vectors of doubles, lane by lane), and
// the copies in the benchmarks and test tools that price on another Exp or
// Log. So the steps are templates over the value type (a double, or a GCC
// vector of doubles, whose lanes round each operation exactly as a double
// does) and, where they call one, over the elementary functions.
//
// Each statement is one rounding step in a fixed order. The implied
// volatility search is steered by prices of the order of 1e-14 and by exact
// zeros when an option is far out of the money, so regrouping any of these
// expressions changes results the user can see. Code that includes this
// header must be compiled like pricing/, without fused multiply-add
// contraction and without -ffast-math; the tavrix_pricing target passes
// both on to whatever links it.

#include <cmath>

#include "pricing/black_scholes.h"
#include "pricing/elementary_functions.h"
#include "pricing/exp_fast_path.h"
#include "pricing/option_values.h"
#include "pricing/unguarded.h"

namespace tavrix::detail {

// The cumulative normal of Abramowitz and Stegun, 26.2.17: for x >= 0,
// N(x) ~ 1 - Z(x) (b1 k + b2 k^2 + b3 k^3 + b4 k^4 + b5 k^5), k = 1 / (1 + p x),
// with Z the normal density; absolute error below 7.5e-8.
inline constexpr double kNormalP = 0.2316419;
inline constexpr double kNormalB1 = 0.31938153;
inline constexpr double kNormalB2 = -0.356563782;
inline constexpr double kNormalB3 = 1.781477937;
inline constexpr double kNormalB4 = -1.821255978;
inline constexpr double kNormalB5 = 1.330274429;
// 1/sqrt(2 pi) to twelve digits, as the approximation is tabulated: every
// price and volatility the program gives rests on this constant and not on
// a longer one (N(0) is 0.500000000525 with it).
inline constexpr double kNormalDensityScale = 0.398942280401;

// The pricer's own elementary functions: Exp's fast path inlined where it
// decides (it is on the chain of operations that each search step waits
// for), the out-of-line functions otherwise, in the environment the public
// function that runs them has set. The same doubles as tavrix::Exp and
// tavrix::Log.
struct PricerFunctions {
    static double Exp(double x) { return ExpInline(x); }
    static double Log(double x) { return LogUnguarded(x); }
};

// The cumulative normal up to its one exponential: what the caller takes
// e^exponent of. A caller with many arguments takes those exponentials
// together (the batch search does, lane by lane).
template <class Real>
struct NormalBeforeExp {
    decltype(Real{} < 0) negative;  // per lane for vectors
    Real k;
    Real exponent;  // -x^2 / 2
};

template <class Real>
[[gnu::always_inline]] inline NormalBeforeExp<Real> StartNormal(Real x)
{
    const auto negative = x < 0;  // zero and NaN are not negative
    const Real a = negative ? -x : x;
    return {negative, 1.0 / (1.0 + kNormalP * a), -0.5 * a * a};
}

template <class Real>
[[gnu::always_inline]] inline Real FinishNormal(const NormalBeforeExp<Real>& n, Real expOfExponent)
{
    const Real density = expOfExponent * kNormalDensityScale;
    const Real k = n.k;
    const Real poly = ((((kNormalB5 * k + kNormalB4) * k + kNormalB3) * k + kNormalB2) * k + kNormalB1) * k;
    const Real tail = density * poly;
    const Real upper = 1.0 - tail;
    // Through the complement on purpose: a tail too small to change 1 - tail
    // must come out as exactly 0, not as the tiny tail itself.
    return n.negative ? 1.0 - upper : upper;
}

template <class Functions>
[[gnu::always_inline]] inline double CumulativeNormalWith(Functions&& f, double x)
{
    const NormalBeforeExp<double> n = StartNormal(x);
    return FinishNormal(n, f.Exp(n.exponent));
}

[[gnu::always_inline]] inline double CumulativeNormalInline(double x)
{
    return CumulativeNormalWith(PricerFunctions{}, x);
}

// The volatility-free terms of a pricing, on the given Exp and Log. A
// dividend yield q enters as the spot discounted by e^(q t); without one the
// spot stays exactly as it is (not divided by e^(0 t), which is NaN for an
// infinite t), so that every result is that of the pricing without it. The
// calculator never has one: its path is laid out first.
template <class Functions>
inline VolatilityFreeTerms VolatilityFreeTermsWith(Functions&& f, double strike, double spot, double days,
                                                   double ratePercent, double dividendPercent = 0.0)
{
    const double t = days / 365.0;  // calendar days over a year of 365
    const double r = ratePercent / 100;
    double discountedSpot = spot;
    if (dividendPercent != 0) [[unlikely]] {
        const double q = dividendPercent / 100;
        discountedSpot = spot / f.Exp(q * t);
    }
    const double logMoneyness = f.Log(discountedSpot / strike);
    const double discountedStrike = strike / f.Exp(r * t);
    return {discountedSpot, t, r, std::sqrt(t), logMoneyness, discountedStrike};
}

// d1 and d2 at a volatility: the part of a pricing before the cumulative
// normals. option is a VolatilityFreeTerms, or the same fields as vectors.
template <class Real>
struct NormalArguments {
    Real d1;
    Real d2;
};

template <class Terms, class Real>
[[gnu::always_inline]] inline NormalArguments<Real> NormalArgumentsAt(const Terms& option, Real volatilityPercent)
{
    const Real v = volatilityPercent / 100;
    const Real s = v * option.sqrtT;
    const Real d1 = (option.logMoneyness + (option.r + 0.5 * v * v) * option.t) / s;
    const Real d2 = d1 - s;
    return {d1, d2};
}

// The call price from N(d1) and N(d2).
template <class Terms, class Real>
[[gnu::always_inline]] inline Real CallPrice(const Terms& option, Real normalD1, Real normalD2)
{
    return option.discountedSpot * normalD1 - option.discountedStrike * normalD2;
}

// Put-call parity, grouped as (discountedStrike - discountedSpot) first: not
// from N(-d1) and N(-d2), and not (call + discountedStrike) - discountedSpot,
// which differs in the last bits and would send some searches another way.
template <class Terms, class Real>
[[gnu::always_inline]] inline Real PutPrice(const Terms& option, Real call)
{
    return call + (option.discountedStrike - option.discountedSpot);
}

template <class Functions>
[[gnu::always_inline]] inline void PriceOptionsWith(Functions&& f, OptionValues& values,
                                                    const VolatilityFreeTerms& option, double volatilityPercent)
{
    const NormalArguments<double> d = NormalArgumentsAt(option, volatilityPercent);
    const double normalD1 = CumulativeNormalWith(f, d.d1);
    const double normalD2 = CumulativeNormalWith(f, d.d2);
    const double call = CallPrice(option, normalD1, normalD2);
    values.d1 = d.d1;
    values.d2 = d.d2;
    values.call = call;
    values.put = PutPrice(option, call);
}

}  // namespace tavrix::detail
