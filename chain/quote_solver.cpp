// Solving quotes with the batch search, the statuses and the greeks.

#include "chain/quote_solver.h"

#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"

namespace tavrix::chain {

// Fills results and statuses for the requests by the chosen method, and the greeks only when their
// span is not empty. The greeks take the volatilities from results, so they come last; results
// must hold at least requests.size() entries.
void SolveQuotes(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results,
                 std::span<RangeStatus> statuses, std::span<OptionGreeks> greeks, SolveMethod method)
{
    if (method == SolveMethod::exact) {
        ExactImpliedVolatilities(requests, results, statuses);
        if (!greeks.empty())
            ExactGreeks(requests, results.first(requests.size()), greeks);
        return;
    }
    ImpliedVolatilities(requests, results);
    RangeStatuses(requests, statuses);
    if (!greeks.empty())
        Greeks(requests, results.first(requests.size()), greeks);
}

}  // namespace tavrix::chain
