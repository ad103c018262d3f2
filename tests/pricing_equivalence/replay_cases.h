#pragma once

// Random options for holding the replayed search to the full bisection:
// from a seed, wide ranges of moneyness, expiry, rate and dividend, and a
// market price that is a model price (at a random volatility, at a
// bisection midpoint, or one to a few ulps either side of one), a price
// near a flat region (deep out of the money, near zero volatility, near
// the bracket's ends), or raw noise. Shared by the tests and the
// long-running sweep of tools/replay_sweep.sh.

#include <cmath>
#include <cstdint>
#include <random>

#include "pricing/implied_volatility.h"
#include "pricing/pricing.h"
#include "pricing/search_bracket.h"

namespace tavrix::test {

struct ReplayCase {
    VolatilityFreeTerms terms;
    double marketPrice;
    bool put;
    ImpliedVolatilityRequest request;  // the same option as the terms came from
};

class ReplayCaseGenerator {
public:
    explicit ReplayCaseGenerator(std::uint64_t seed) : bits_(seed) {}

    double Uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(bits_() >> 11) * 0x1p-53); }
    int Below(int n) { return static_cast<int>(bits_() % static_cast<std::uint64_t>(n)); }

    // A midpoint the bisection can visit at the given depth (0: the first guess).
    double Midpoint(int depth)
    {
        if (depth == 0)
            return kSearchFirstGuess;
        const bool below = Below(2) == 0 && depth < kSearchStepsDown;
        const double share =
            (2.0 * static_cast<double>(bits_() % (std::uint64_t{1} << (depth - 1))) + 1) / std::ldexp(1, depth);
        return below ? kSearchLowest + (kSearchFirstGuess - kSearchLowest) * share
                     : kSearchFirstGuess + (kSearchHighest - kSearchFirstGuess) * share;
    }

    ReplayCase Next()
    {
        ReplayCase c{};
        c.put = Below(2) == 0;
        const double strike = std::exp(Uniform(std::log(0.01), std::log(1e5)));
        // Mostly near the money, sometimes far from it.
        const double spread = Below(4) == 0 ? 2.5 : 0.4;
        const double spot = strike * std::exp(Uniform(-spread, spread));
        double days = Below(3) == 0 ? std::floor(Uniform(1, 60)) : Uniform(0.01, 3650);
        if (Below(20) == 0)
            days = Uniform(1e-4, 1);
        const double rate = Uniform(-5, 25);
        const double dividend = Below(3) == 0 ? Uniform(0, 15) : 0.0;
        c.terms = VolatilityFreeTermsOf(strike, spot, days, rate, dividend);
        c.request = {strike, spot, days, 0.0, rate, c.put, dividend};

        double sigma;
        switch (Below(8)) {
        case 0:
            sigma = Uniform(0, 2);
            break;  // near-flat, small vol
        case 1:
            sigma = Uniform(400, 500);
            break;  // near the top
        case 2:
            sigma = Midpoint(Below(kSearchStepsUp));
            break;  // at a midpoint
        default:
            sigma = std::exp(Uniform(std::log(0.5), std::log(500)));
            break;
        }
        OptionValues v;
        PriceOptions(v, c.terms, sigma);
        double price = c.put ? v.put : v.call;
        switch (Below(10)) {
        case 0:
            price = std::nextafter(price, 0.0);
            break;
        case 1:
            price = std::nextafter(price, 1e300);
            break;
        case 2:
            for (int n = 1 + Below(8); n > 0; --n)
                price = std::nextafter(price, Below(2) == 0 ? 0.0 : 1e300);
            break;
        case 3:
            price = price * (1 + Uniform(-1e-9, 1e-9));
            break;
        case 4:
            if (Below(4) == 0)
                price = Uniform(0, 2) * strike;  // anything, reachable or not
            break;
        default:
            break;
        }
        c.marketPrice = price;
        c.request.marketPrice = price;
        return c;
    }

private:
    std::mt19937_64 bits_;
};

}  // namespace tavrix::test
