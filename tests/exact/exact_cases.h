#pragma once

// Options across the regimes the exact method must cover: log-moneyness
// from 0 to beyond 10 either way, a minute to 100 years, volatilities from
// 0.01 % to 2,000 %, negative rates and dividends above the rate, as a
// table and as a random sweep (log-uniform where the range spans decades).

#include <cmath>
#include <random>
#include <vector>

#include "pricing/implied_volatility.h"

namespace tavrix::test {

struct PricedCase {
    ImpliedVolatilityRequest option;
    double volatilityPercent;
};

inline constexpr double kMinute = 1.0 / 1440;

// The option with spot 100 whose ln(S/K) is about logMoneyness.
inline ImpliedVolatilityRequest OptionAt(double logMoneyness, double days, double ratePercent, double dividendPercent,
                                         bool put)
{
    return {100 * std::exp(-logMoneyness), 100.0, days, 0.0, ratePercent, put, dividendPercent};
}

// The log-moneyness of the table's rows, one group of rows each.
inline constexpr double kTableMoneyness[] = {0.0,  1e-9, -1e-9, 1e-4, -1e-4, 0.01, -0.01, 0.1,
                                             -0.1, 1.0,  -1.0,  4.0,  -4.0,  12.0, -12.0};

// The table's rows at one log-moneyness.
inline std::vector<PricedCase> RegimeRows(double x)
{
    std::vector<PricedCase> cases;
    for (const double days : {kMinute, 1.0, 30.0, 365.0, 3650.0, 36500.0})
        for (const double vol : {0.01, 1.0, 20.0, 150.0, 2000.0})
            for (const double rate : {-2.0, 0.0, 5.0})
                for (const double dividend : {0.0, 12.0})
                    for (const bool put : {false, true})
                        cases.push_back({OptionAt(x, days, rate, dividend, put), vol});
    return cases;
}

inline std::vector<PricedCase> RegimeTable()
{
    std::vector<PricedCase> cases;
    for (const double x : kTableMoneyness)
        for (const double days : {kMinute, 1.0, 30.0, 365.0, 3650.0, 36500.0})
            for (const double vol : {0.01, 1.0, 20.0, 150.0, 2000.0})
                for (const double rate : {-2.0, 0.0, 5.0})
                    for (const double dividend : {0.0, 12.0})
                        for (const bool put : {false, true})
                            cases.push_back({OptionAt(x, days, rate, dividend, put), vol});
    return cases;
}

inline std::vector<PricedCase> RandomCases(int count, unsigned seed)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<PricedCase> cases;
    for (int i = 0; i < count; ++i) {
        const double days = kMinute * std::pow(36500 / kMinute, unit(generator));
        const double vol = 0.01 * std::pow(2000 / 0.01, unit(generator));
        const double x = (unit(generator) - 0.5) * 2 * std::pow(10.0, 4 * unit(generator) - 3);  // |x| to 10
        const double rate = -3 + 15 * unit(generator);
        const double dividend = unit(generator) < 0.5 ? 0.0 : 15 * unit(generator);
        const double spot = std::pow(10.0, 4 * unit(generator) - 1);
        ImpliedVolatilityRequest option{spot * std::exp(-x), spot, days, 0.0, rate, unit(generator) < 0.5, dividend};
        cases.push_back({option, vol});
    }
    return cases;
}

}  // namespace tavrix::test
