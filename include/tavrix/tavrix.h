#pragma once

// Tavrix's C++ library, as a program outside Tavrix uses it: one include for
// everything a caller may rely on. Link Tavrix::pricing from the CMake
// package (find_package(Tavrix CONFIG REQUIRED)); it also compiles the
// caller's code that includes these headers the way the library is compiled,
// without fused multiply-add contraction and without -ffast-math, since part
// of the pricing is inline and its doubles must be the library's.
//
// Units, everywhere: volatilities, rates and dividend yields in percent a
// year (39.98 means 39.98 %, a rate of 0.34 means 0.34 %), time to expiry in
// calendar days (years of 365 days), prices and strikes in the currency of
// the quote. Every result is the same double, to the bit, on every processor
// and platform the library is built for, and the same as the calculator
// shows, whatever floating-point environment the caller runs in (rounding
// mode, flush-to-zero, denormals-are-zero, as -ffast-math sets them): each
// function computes in its own and gives the caller's back.
//
// What a caller may use, all in namespace tavrix:
//
// The implied-volatility search (pricing/implied_volatility.h)
//   ImpliedVolatilityCall(strike, spot, days, marketPrice, ratePercent)
//   ImpliedVolatilityPut(strike, spot, days, marketPrice, ratePercent)
//     the calculator's search: bisection over [kSearchLowest, kSearchHighest]
//     = [0, 500] percent from kSearchFirstGuess, down to a bracket narrower
//     than kSearchStopWidth. A price no volatility in the bracket reaches
//     gives a result at that end of the bracket.
//   ImpliedVolatilityRequest{strike, spot, days, marketPrice, ratePercent, put, dividendPercent}
//   ImpliedVolatility(request)
//     the same search for one request, with a dividend yield (continuously
//     compounded): the Black-Scholes-Merton price. A dividend of 0 gives the
//     two searches above to the bit.
//
// The batch search (pricing/batch_implied_volatility.h)
//   ImpliedVolatilities(span<const ImpliedVolatilityRequest>, span<double>)
//     many searches at once, several times faster than one at a time; each
//     result is what the scalar search gives for the same request.
//
// The status of a price (pricing/range_status.h)
//   RangeStatus::ok, belowRange, aboveRange
//     ok where a volatility in the bracket gives the price, by more than the
//     pricer's rounding noise; belowRange at or near the value at zero
//     volatility (parity deep in the money) and below it; aboveRange at or
//     near the value at 500 % and above it, or where the pricer has none.
//     Outside ok the search's result is not a volatility the price implies.
//   RangeStatusOf(request), RangeStatuses(span<const request>, span<RangeStatus>)
//   RangeLimitsOf(request), RangeStatusOf(marketPrice, limits)
//     the values at the bracket's ends and the noise bounds the status rests on.
//
// Prices (pricing/black_scholes.h, pricing/option_values.h)
//   PriceOptions(OptionValues&, strike, spot, days, volatilityPercent, ratePercent, dividendPercent = 0)
//     the Black-Scholes(-Merton) call and put (and d1, d2) of a European
//     option; NaN at a negative or infinite volatility.
//   CumulativeNormal(x)
//     the normal distribution the prices use (an approximation, see there).
//
// The greeks (pricing/greeks.h)
//   GreeksOf(request, volatilityPercent) -> OptionGreeks{delta, gamma, vega, theta, rho}
//   Greeks(span<const request>, span<const double> volatilitiesPercent, span<OptionGreeks>)
//     in closed form at a volatility: delta and gamma per unit of spot,
//     vega per volatility point, theta per calendar day (negative for most
//     options held long), rho per rate point; NaN where the days or the
//     volatility are not positive and finite. The batch gives GreeksOf's
//     doubles.
//
// Elementary functions (pricing/elementary_functions.h)
//   Exp(x), Log(x)
//     correctly rounded for every double.
//
// Headers under pricing/ not named here are the library's own workings: they
// may change between versions.

#include "pricing/pricing.h"
