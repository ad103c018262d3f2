#pragma once

// The rows of the table of hard cases (hard_cases_table.h). Every double is
// stored as its bit pattern, so that what the table says is exactly what
// each platform must produce.

#include <cstdint>

namespace tavrix::hard_cases {

// One argument of Exp, Log or CumulativeNormal and its result.
struct FunctionCase {
    std::uint64_t x;
    std::uint64_t result;
};

// The inputs of PriceOptions, in its order, and the record it fills.
struct PricingCase {
    std::uint64_t strike, spot, days, volatilityPercent, ratePercent;
    std::uint64_t d1, d2, call, put;
};

// The inputs of ImpliedVolatilityCall or ImpliedVolatilityPut, in their
// order, the volatility it finds and that volatility as the result box shows it.
struct SearchCase {
    bool put;
    std::uint64_t strike, spot, days, marketPrice, ratePercent;
    std::uint64_t volatility;
    const char* text;
};

// The same with a dividend yield, in percent a year, after the rate: the
// inputs of PriceOptions and the record it fills, and the request of
// ImpliedVolatility with the volatility it finds and its text.
struct DividendPricingCase {
    std::uint64_t strike, spot, days, volatilityPercent, ratePercent, dividendPercent;
    std::uint64_t d1, d2, call, put;
};

struct DividendSearchCase {
    bool put;
    std::uint64_t strike, spot, days, marketPrice, ratePercent, dividendPercent;
    std::uint64_t volatility;
    const char* text;
};

}  // namespace tavrix::hard_cases
