#pragma once

// The batch implied-volatility search: many requests at once, each result
// the scalar search's to the bit.

#include <span>

#include "pricing/implied_volatility.h"

namespace tavrix {

// The implied volatility of every request, results[i] for requests[i]. Each
// result is, to the bit, what ImpliedVolatility (and so, without a dividend,
// ImpliedVolatilityCall or ImpliedVolatilityPut) returns for the same
// inputs, however many requests there are and in whatever order they come.
// results must be at least as long as requests.
void ImpliedVolatilities(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results);

}  // namespace tavrix
