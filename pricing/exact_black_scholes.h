#pragma once

// The exact method's prices and greeks: Black-Scholes-Merton with the
// normal distribution of normal_distribution.h, computed so that the time
// value keeps its relative accuracy however small it is beside the price
// (deep in the money, a minute to expiry, huge volatilities). The
// calculator's pricer (black_scholes.h) is another, approximate function;
// the two give different doubles.

#include <span>

#include "pricing/greeks.h"
#include "pricing/implied_volatility.h"

namespace tavrix {

// An option's exact value at a volatility: its value at zero volatility
// (the discounted forward intrinsic value, max(S e^(-qT) - K e^(-rT), 0)
// for a call), the time value above it, and their sum, the price. The time
// value is within some 25 u of the exact one (u = 2^-53; the derivation is
// in exact_terms.h) plus the discounting's few u, however small it is; the
// intrinsic value within a few u, and within 2^-70 |ln(S/K)| of the
// discounted forward where ln(S/K) and (r - q)T nearly cancel (the
// logarithm's own accuracy); the price, their rounded sum.
struct ExactValues {
    double price;
    double intrinsic;
    double timeValue;
};

// option's values (put or call, strike, spot, days, rate and dividend
// yield, in the calculator's units; its market price is not used) at
// volatilityPercent, in percent a year. Zero volatility or zero days give
// the value at zero volatility (a time value of 0), an infinite volatility
// the discounted spot. Spot and strike must be positive and finite, days
// and the volatility non-negative; other inputs give NaNs.
ExactValues ExactValuesOf(const ImpliedVolatilityRequest& option, double volatilityPercent);
double ExactPrice(const ImpliedVolatilityRequest& option, double volatilityPercent);

// The greeks in the units of GreeksOf (greeks.h): delta and gamma per unit
// of spot, vega per volatility point, theta per calendar day (the
// derivative by the time to expiry over 365, with the sign of time
// passing), rho per rate point; all NaN where the days or the volatility
// are not positive and finite. From the exact normal distribution: for
// the options whose intermediate values are all normal doubles (all but
// extreme moneyness, volatility, spot or discounting), one exponential of
// -(d1^2 + d2^2)/4 times the scaled tails and the pricer's scale, each
// greek within some 13 u by the derivation in exact_black_scholes.cpp;
// elsewhere the closed form term by term, the cumulative normal at d1 and
// d2 as double-doubles (5 u), the density (3 u), the discount factors
// (2 u), some 15 u in all. The tests hold them to 64 u of the closed
// form's exact value (theta, a sum of terms of either sign, relative to
// the largest of them).
OptionGreeks ExactGreeksOf(const ImpliedVolatilityRequest& option, double volatilityPercent);

// Many options at once: prices[i] (greeks[i]) for options[i] at
// volatilitiesPercent[i], to the bit what ExactPrice (ExactGreeksOf) gives.
// The output span and volatilitiesPercent must be at least as long as
// options.
void ExactPrices(std::span<const ImpliedVolatilityRequest> options, std::span<const double> volatilitiesPercent,
                 std::span<double> prices);
void ExactGreeks(std::span<const ImpliedVolatilityRequest> options, std::span<const double> volatilitiesPercent,
                 std::span<OptionGreeks> greeks);

}  // namespace tavrix
