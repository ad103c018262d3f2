// Solving quotes with the batch search, the statuses and the greeks.

#include "chain/quote_solver.h"

namespace tavrix::chain {

void SolveQuotes(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results,
                 std::span<RangeStatus> statuses, std::span<OptionGreeks> greeks)
{
    ImpliedVolatilities(requests, results);
    RangeStatuses(requests, statuses);
    if (!greeks.empty())
        Greeks(requests, results.first(requests.size()), greeks);
}

}  // namespace tavrix::chain
