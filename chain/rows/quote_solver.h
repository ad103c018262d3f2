#pragma once

// The numbers of a run of quotes: each one's implied volatility, its
// status, and its greeks at that volatility, from the pricing library's
// batch functions. tavrix-chain's blocks and the Python module's frames
// both solve through here.

#include <span>

#include "pricing/batch_implied_volatility.h"
#include "pricing/greeks.h"
#include "pricing/range_status.h"

namespace tavrix::chain {

// results, statuses and (when not empty) greeks must be as long as requests.
// Requests for one option one after another (its quotes, or a call and a
// put) share the pricing of the bracket's ends.
void SolveQuotes(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results,
                 std::span<RangeStatus> statuses, std::span<OptionGreeks> greeks);

}  // namespace tavrix::chain
