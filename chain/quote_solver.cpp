// Solving quotes with the batch search, the statuses and the greeks.

#include "chain/quote_solver.h"

#include <limits>

namespace tavrix::chain {

void SolveQuotes(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results,
                 std::span<RangeStatus> statuses, std::span<std::array<double, 5>> greeks)
{
    ImpliedVolatilities(requests, results);
    BracketValuesOfLastOption bracket;
    for (std::size_t i = 0; i < requests.size(); ++i)
        statuses[i] = StatusOf(requests[i], bracket.For(requests[i]));
    for (std::array<double, 5>& g : greeks)
        g.fill(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace tavrix::chain
