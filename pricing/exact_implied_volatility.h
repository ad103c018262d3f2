#pragma once

// The exact method's implied volatility: the volatility whose exact
// Black-Scholes-Merton price (exact_black_scholes.h) is the market price,
// to the accuracy the price itself allows.

#include <span>

#include "pricing/implied_volatility.h"
#include "pricing/range_status.h"

namespace tavrix {

struct ExactVolatility {
    double volatilityPercent;
    RangeStatus status;
};

// For a market price strictly between the option's exact value at zero
// volatility, L = ExactPrice(request, 0), and at infinite volatility,
// U = ExactPrice(request, inf) (the discounted spot for a call, the
// discounted strike for a put), status ok and the volatility sigma, in
// percent a year, whose exact price it is, within
//   8 (1 + |price / (sigma vega)|) u sigma + 4 u sigma,   u = 2^-53,
// of the true inverse of the inputs taken as exact doubles (T = days/365),
// vega per unit of volatility. The first term is what the price's own
// rounding allows: a price off by u of itself moves the volatility by
// u price / vega (for a subnormal price, known only to 2^-1074, read
// 2^-1074 for u price). The derivation is in exact_implied_volatility.cpp.
//
// At and outside the bounds:
//  - price = L: 0 and belowRange; below L: NaN and belowRange;
//  - price = U: +inf and aboveRange; above U: NaN and aboveRange;
//  - within a few ulps of either bound, where the price's rounding
//    leaves no time value to invert, that bound's status and value (0 or
//    +inf);
//  - a NaN price, a spot or strike that is not positive and finite, days
//    that are not positive and finite, or a rate or dividend yield that is
//    not finite: NaN and aboveRange, as the calculator's status gives for
//    a price its pricer cannot reach.
// The search cannot stop unconverged: it keeps a bracket of the root from
// the exact pricings and ends only at a step from one of them whose own
// error is bounded below 2^-58 of the volatility, or where the bracket's
// ends are adjacent doubles, which bisection alone reaches in at most some
// 120 steps.
ExactVolatility ExactImpliedVolatility(const ImpliedVolatilityRequest& request);

// Many requests at once: results[i] and statuses[i] for requests[i], to the
// bit what ExactImpliedVolatility gives, in any order and any number. Both
// output spans must be at least as long as requests.
void ExactImpliedVolatilities(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results,
                              std::span<RangeStatus> statuses);

namespace detail {

// The same search from its estimate times startFactor, for the tests of the
// fallback, which start it far from the root: within the same bound, with
// more exact pricings. ExactImpliedVolatility is this with 1.
ExactVolatility ExactImpliedVolatilityFrom(const ImpliedVolatilityRequest& request, double startFactor);

}  // namespace detail

}  // namespace tavrix
