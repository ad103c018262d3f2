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
// An option's terms (pricing/option_terms.h)
//   OptionKind::call, OptionKind::put
//   OptionTerms{strike, spot, days, ratePercent, dividendPercent, kind}
//     what an option is, apart from its market price: prices and greeks
//     take terms and a volatility, the search terms and a market price.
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
//   ImpliedVolatility(terms, marketPrice)
//     the same search for an option's terms.
//   TermsOf(request), RequestFor(terms, marketPrice)
//     a request's terms, and the request for terms at a price.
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
//   PricesOf(terms, volatilityPercent) -> OptionValues, PriceOf(terms, volatilityPercent)
//     the same for an option's terms: both prices, or that of its kind.
//   CumulativeNormal(x)
//     the normal distribution the prices use (an approximation, see there).
//
// The greeks (pricing/greeks.h)
//   GreeksOf(terms, volatilityPercent) -> OptionGreeks{delta, gamma, vega, theta, rho}
//   Greeks(span<const OptionTerms>, span<const double> volatilitiesPercent, span<OptionGreeks>)
//     in closed form at a volatility: delta and gamma per unit of spot,
//     vega per volatility point, theta per calendar day (negative for most
//     options held long), rho per rate point; NaN where the days or the
//     volatility are not positive and finite. The batch gives GreeksOf's
//     doubles. GreeksOf and Greeks of search requests, the names before
//     terms had a type of their own, still compile in this version,
//     deprecated.
//
// The exact method (pricing/exact_implied_volatility.h, pricing/exact_black_scholes.h,
// pricing/normal_distribution.h), beside the calculator's above: the true
// Black-Scholes-Merton model to machine precision, not the calculator's bits.
//   ExactImpliedVolatility(request) -> ExactVolatility{volatilityPercent, status}
//   ExactImpliedVolatilities(span<const request>, span<double>, span<RangeStatus>)
//     the volatility whose exact price the market price is, within
//     8 (1 + |price / (sigma vega)|) u sigma + 4 u sigma of the true inverse;
//     0 and belowRange at the value at zero volatility, +inf and aboveRange
//     at the value at infinite volatility, NaN outside them.
//   ExactPrice(request, volatilityPercent), ExactValuesOf(...) -> {price, intrinsic, timeValue},
//   ExactGreeksOf(request, volatilityPercent), ExactPrices(...), ExactGreeks(...)
//     prices whose time value keeps its relative accuracy, and the greeks
//     in GreeksOf's units; the batches give the scalar doubles.
//   NormalCdf(x), NormalDensity(x), Erfc(x), Erfcx(x)
//     within a few ulps over the whole double range, tails included.
//
// Elementary functions (pricing/elementary_functions.h)
//   Exp(x), Log(x)
//     correctly rounded for every double.
//
// pricing/pricing.h includes the same headers, for code written as in
// Tavrix's own tree. Nothing else of the library is installed: its workings
// may change between versions.

#include "pricing/batch_implied_volatility.h"
#include "pricing/black_scholes.h"
#include "pricing/elementary_functions.h"
#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"
#include "pricing/greeks.h"
#include "pricing/implied_volatility.h"
#include "pricing/normal_distribution.h"
#include "pricing/option_terms.h"
#include "pricing/option_values.h"
#include "pricing/range_status.h"
#include "pricing/search_bracket.h"
