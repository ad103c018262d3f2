// Solving quotes with the batch search, the statuses and the greeks.

#include "chain/rows/quote_solver.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"

namespace tavrix::chain {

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
    if (greeks.empty())
        return;
    // The greeks take the requests' terms, copied a chunk at a time.
    constexpr std::size_t kChunk = 256;
    std::array<OptionTerms, kChunk> terms;
    for (std::size_t first = 0; first < requests.size(); first += kChunk) {
        const std::size_t count = std::min(kChunk, requests.size() - first);
        for (std::size_t i = 0; i < count; ++i)
            terms[i] = TermsOf(requests[first + i]);
        Greeks(std::span(terms).first(count), results.subspan(first, count), greeks.subspan(first, count));
    }
}

}  // namespace tavrix::chain
