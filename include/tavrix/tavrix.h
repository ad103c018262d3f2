#pragma once

// Tavrix's C++ library, as a program outside Tavrix uses it: one include for
// everything a caller may rely on. Link Tavrix::pricing from the CMake
// package (find_package(Tavrix CONFIG REQUIRED)); it also compiles the
// caller's code that includes these headers the way the library is compiled,
// without fused multiply-add contraction and without -ffast-math, since part
// of the pricing is inline and its doubles must be the library's.
//
// Units, everywhere: volatilities and rates in percent a year (39.98 means
// 39.98 %, a rate of 0.34 means 0.34 %), time to expiry in calendar days
// (years of 365 days), prices and strikes in the currency of the quote.
// Every result is the same double, to the bit, on every processor and
// platform the library is built for, and the same as the calculator shows.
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
//
// The batch search (pricing/batch_implied_volatility.h)
//   ImpliedVolatilities(span<const ImpliedVolatilityRequest>, span<double>)
//     many searches at once, several times faster than one at a time; each
//     result is what the scalar search gives for the same request.
//
// Prices (pricing/black_scholes.h, pricing/option_values.h)
//   PriceOptions(OptionValues&, strike, spot, days, volatilityPercent, ratePercent)
//     the Black-Scholes call and put (and d1, d2) of a European option on an
//     underlying without dividends.
//   CumulativeNormal(x)
//     the normal distribution the prices use (an approximation, see there).
//
// Elementary functions (pricing/elementary_functions.h)
//   Exp(x), Log(x)
//     correctly rounded for every double.
//
// Headers under pricing/ not named here are the library's own workings: they
// may change between versions.

#include "pricing/pricing.h"
