#pragma once

// The implied-volatility search written out step by step, as the reference
// that the faster forms of it (the scalar search, which works the
// volatility-free terms out once and the next step's d1 and d2 ahead, and
// the batch search) are held to, and that benchmarks time as the plain
// search. Copies that price another way (on the C library's functions, with
// a result nudged by one ulp) share the bisection, so that they differ from
// the real search only in their pricing.

#include <cmath>

#include "pricing/pricing.h"
#include "tests/support/search_inputs.h"

namespace tavrix::test {

// The bisection on its own: the model price at each guess comes from
// modelAt(sigma). A market price below the model price lowers the upper
// bound, anything else (ties and NaN among it) raises the lower one; it
// stops once the new bracket is narrower than the stop width and returns
// that bracket's midpoint.
template <class ModelAt>
double Bisect(double marketPrice, ModelAt&& modelAt)
{
    double lo = kSearchLowest, hi = kSearchHighest, sigma = kSearchFirstGuess;
    for (;;) {
        const double model = modelAt(sigma);
        double width;
        if (marketPrice < model) {
            hi = sigma;
            width = std::fabs(sigma - lo);
            sigma = (sigma + lo) * 0.5;
        } else {
            lo = sigma;
            width = std::fabs(sigma - hi);
            sigma = (sigma + hi) * 0.5;
        }
        if (width < kSearchStopWidth)
            return sigma;
    }
}

// The bisection with PriceOptions from all its inputs at every step.
// Counts the steps whose model price equals the market price, so that a
// test can show its ties are real, and the steps.
inline double SearchPricingEveryStep(const Input& in, int& ties, int& steps)
{
    steps = 0;
    return Bisect(in.marketPrice, [&](double sigma) {
        const double model = ModelPrice(in.side, in.strike, in.spot, in.days, sigma, in.rate, in.dividend);
        ++steps;
        if (in.marketPrice == model)
            ++ties;
        return model;
    });
}

}  // namespace tavrix::test
