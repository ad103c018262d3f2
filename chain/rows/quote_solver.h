#pragma once

// The numbers of a run of quotes: each one's implied volatility, its
// status, and its greeks at that volatility, from the pricing library's
// batch functions. tavrix-chain's blocks and the Python module's frames
// both solve through here.

#include <cstdint>
#include <span>

#include "pricing/batch_implied_volatility.h"
#include "pricing/greeks.h"
#include "pricing/range_status.h"

namespace tavrix::chain {

// Which numbers: the calculator's (its bisection, its status, its greeks),
// or the exact method's (exact_implied_volatility.h, exact_black_scholes.h).
enum class SolveMethod : std::uint8_t { calculator, exact };

// results, statuses and (when not empty) greeks must be as long as requests.
// Requests for one option one after another (its quotes, or a call and a
// put) share the pricing of the bracket's ends.
void SolveQuotes(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results,
                 std::span<RangeStatus> statuses, std::span<OptionGreeks> greeks,
                 SolveMethod method = SolveMethod::calculator);

}  // namespace tavrix::chain
