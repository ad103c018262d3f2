#pragma once

// The pricing written out a second time, on purpose: an oracle for the
// pricer's own steps (pricing/black_scholes_steps.h) that shares no code
// with them, not even their coefficients, so that a regrouped step, a
// changed constant or a wrong piece of the batch's vector code shows up as
// a difference from this. It is the formula as it stands, one rounding per
// operation in its order, on the Exp and Log the caller gives: the pricer's
// own, or MPFR's correctly rounded ones (the same doubles, if Exp and Log are
// right). Keep it apart from pricing/: sharing would make the tests that
// hold the two together unable to fail.

#include <cmath>

#include "pricing/elementary_functions.h"
#include "pricing/option_values.h"

namespace tavrix::test {

// Abramowitz and Stegun 26.2.17, on functions.Exp.
template <class Functions>
double ReferenceNormal(Functions& functions, double x)
{
    const bool negative = x < 0;
    if (negative)
        x = -x;
    const double k = 1.0 / (1.0 + 0.2316419 * x);
    const double density = functions.Exp(-0.5 * x * x) * 0.398942280401;
    const double poly = ((((1.330274429 * k - 1.821255978) * k + 1.781477937) * k - 0.356563782) * k + 0.31938153) * k;
    const double upper = 1.0 - density * poly;
    return negative ? 1.0 - upper : upper;
}

// Black-Scholes, and with a dividend yield Black-Scholes-Merton: the same
// formula on the spot divided by e^(q T), which without a dividend (0 or -0)
// is the spot itself. A negative volatility has no price (NaN in every
// field); -0 is zero. (Volatilities so large that v^2 t overflows, which the
// pricer regroups, are not for this oracle: its tests stay below them.)
template <class Functions>
OptionValues ReferencePrice(Functions& functions, double strike, double spot, double days, double volatility,
                            double rate, double dividend = 0.0)
{
    if (volatility < 0) {
        const double nan = std::nan("");
        return {nan, nan, nan, nan};
    }
    volatility = volatility == 0 ? 0.0 : volatility;
    const double t = days / 365.0;
    const double r = rate / 100;
    const double v = volatility / 100;
    const double s = v * std::sqrt(t);
    const double spotAfterDividends = dividend == 0 ? spot : spot / functions.Exp(dividend / 100 * t);
    const double d1 = (functions.Log(spotAfterDividends / strike) + (r + 0.5 * v * v) * t) / s;
    const double d2 = d1 - s;
    const double discountedStrike = strike / functions.Exp(r * t);
    const double call =
        spotAfterDividends * ReferenceNormal(functions, d1) - discountedStrike * ReferenceNormal(functions, d2);
    return {d1, d2, call, call + (discountedStrike - spotAfterDividends)};
}

// The pricer's own Exp and Log, for the oracle.
struct PricerExpAndLog {
    static double Exp(double x) { return tavrix::Exp(x); }
    static double Log(double x) { return tavrix::Log(x); }
};

}  // namespace tavrix::test
