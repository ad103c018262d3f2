#pragma once

// Whether a market price determines a volatility in the search's bracket:
// the price against the option's values at zero volatility and at the top
// of the bracket, apart by more than the pricer's own rounding noise.

#include <cstdint>
#include <span>

#include "pricing/black_scholes.h"
#include "pricing/implied_volatility.h"

namespace tavrix {

enum class RangeStatus : std::uint8_t {
    ok,          // a volatility in the bracket gives the price
    belowRange,  // the price is at or below the value at zero volatility, or within the noise above it
    aboveRange,  // at or above the value at the top, within the noise below it, or the pricer has no value there
};

// What the status of an option's prices rests on: its values at the two
// ends of the bracket, as the search's pricer gives them, and bounds on the
// rounding noise of the pricer's values near each end (range_status.cpp
// derives them).
struct RangeLimits {
    double lowest;       // the value at zero volatility; 0 where the pricer has none
    double highest;      // the value at kSearchHighest; NaN where the pricer has none
    double noiseLowest;  // how far the pricer's values near zero volatility may be from the exact ones
    double noiseHighest;
};

// The limits of request's option (its market price is not used).
RangeLimits RangeLimitsOf(const ImpliedVolatilityRequest& request);

// The status of a market price against the limits of its option:
//  - belowRange where the price is below the lowest value, or not above it
//    by more than noiseLowest;
//  - aboveRange where the pricer has no value at the top, or the price is
//    not below the highest value by more than noiseHighest, or is NaN;
//  - ok otherwise.
// Outside ok the search still returns a volatility (near one end of the
// bracket, or wherever the noise steers it), but the price does not
// determine it.
RangeStatus RangeStatusOf(double marketPrice, const RangeLimits& limits);
RangeStatus RangeStatusOf(const ImpliedVolatilityRequest& request);

// The status of every request, statuses[i] for requests[i]; statuses must
// be at least as long as requests. Requests for the same option one after
// another (a call and a put, or several quotes) share one pricing of the
// bracket's ends.
void RangeStatuses(std::span<const ImpliedVolatilityRequest> requests, std::span<RangeStatus> statuses);

}  // namespace tavrix
