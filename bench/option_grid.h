#pragma once

// The grid of options the benchmarks time the searches on: spot 100,
// strike/spot 0.70-1.30, 1-730 days, rates 0-10 %, volatilities 5-150 %,
// prices from PriceOptions, and for each side whether a market would quote
// it (at least a cent of time value). Strike by strike, term by term, rate
// by rate, volatility by volatility, as neighbours in a chain come.

#include <algorithm>
#include <cmath>
#include <vector>

#include "pricing/pricing.h"

struct GridOption {
    double strike, spot, days, rate;
    double volatility;  // the one that generated the prices
    tavrix::OptionValues values;
    bool callQuoted, putQuoted;
};

inline constexpr double kGridSpot = 100;
// A cent of time value on a spot of 100: below that no market quotes a
// price, and QuantLib refuses prices at or under the intrinsic value.
inline constexpr double kGridMinTimeValue = 0.01;

inline std::vector<GridOption> OptionGrid()
{
    const double days[] = {1, 7, 14, 30, 61, 91, 182, 273, 365, 547, 730};
    const double rates[] = {0, 2.5, 5, 7.5, 10};
    const double volatilities[] = {5, 10, 15, 20, 30, 40, 60, 80, 100, 125, 150};
    std::vector<GridOption> grid;
    for (int m = 70; m <= 130; m += 5) {
        const double strike = kGridSpot * m / 100;
        for (double d : days)
            for (double r : rates)
                for (double v : volatilities) {
                    GridOption o{strike, kGridSpot, d, r, v, {}, false, false};
                    tavrix::PriceOptions(o.values, strike, kGridSpot, d, v, r);
                    const double discountedStrike = strike / std::exp(r / 100 * (d / 365));
                    o.callQuoted = o.values.call - std::max(kGridSpot - discountedStrike, 0.0) >= kGridMinTimeValue;
                    o.putQuoted = o.values.put - std::max(discountedStrike - kGridSpot, 0.0) >= kGridMinTimeValue;
                    grid.push_back(o);
                }
    }
    return grid;
}
