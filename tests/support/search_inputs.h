#pragma once

// Generated inputs of the implied-volatility search, and the search written
// out step by step, shared by the tests that hold faster forms of the search
// to the scalar one and by the benchmark that does the same on more inputs.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "pricing/pricing.h"

namespace tavrix::testing_inputs {

enum class Side { Call, Put };

constexpr double kLowLimit = 0.0003814697265625;   // 100 / 2^18
constexpr double kHighLimit = 499.99961853027344;  // 500 - 400 / 2^20
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Input {
    Side side;
    double strike, spot, days, marketPrice, rate;
};

inline std::string Describe(const Input& in)
{
    std::ostringstream os;
    os.precision(17);
    os << (in.side == Side::Call ? "call" : "put") << " strike " << in.strike << " spot " << in.spot << " days "
       << in.days << " price " << in.marketPrice << " rate " << in.rate;
    return os.str();
}

inline bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The bisection on its own: the model price at each guess comes from
// modelAt(sigma). First guess 100 in [0, 500]; a market price below the model
// price lowers the upper bound, anything else (ties and NaN among it) raises
// the lower one; it stops once the new bracket is narrower than 0.001 and
// returns that bracket's midpoint. Copies of the search that price another
// way (on the C library's functions, with a result nudged by one ulp) share
// it, so that they differ from the real search only in their pricing.
template <class ModelAt>
double Bisect(double marketPrice, ModelAt&& modelAt)
{
    double lo = 0, hi = 500, sigma = 100;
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
        if (width < 0.001)
            return sigma;
    }
}

// The bisection as written out before the hoisting: PriceOptions with all
// five inputs at every step. Counts the steps whose model price equals the
// market price, so that a test can show its ties are real, and the steps.
inline double SearchPricingEveryStep(const Input& in, int& ties, int& steps)
{
    steps = 0;
    return Bisect(in.marketPrice, [&](double sigma) {
        OptionValues values;
        PriceOptions(values, in.strike, in.spot, in.days, sigma, in.rate);
        ++steps;
        const double model = in.side == Side::Call ? values.call : values.put;
        if (in.marketPrice == model)
            ++ties;
        return model;
    });
}

inline double Search(const Input& in)
{
    return in.side == Side::Call ? ImpliedVolatilityCall(in.strike, in.spot, in.days, in.marketPrice, in.rate)
                                 : ImpliedVolatilityPut(in.strike, in.spot, in.days, in.marketPrice, in.rate);
}

inline double ModelPrice(Side side, double strike, double spot, double days, double volatility, double rate)
{
    OptionValues values;
    PriceOptions(values, strike, spot, days, volatility, rate);
    return side == Side::Call ? values.call : values.put;
}

// Inputs from a fixed seed. The doubles are made from the raw bits so that
// every platform generates the same inputs (the standard distributions are
// free to differ between libraries).
class InputGenerator {
public:
    Input Next(int i)
    {
        const Side side = i % 2 == 0 ? Side::Call : Side::Put;
        switch ((i / 2) % 5) {
        case 0: return Realistic(side);
        case 1: return Tie(side);
        case 2: return NearZeroVolatility(side);
        case 3: return OutOfTheMoneyAtNothing(side);
        default: return Degenerate(side);
        }
    }

    double Uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(bits_() >> 11) * 0x1p-53); }
    int Below(int n) { return static_cast<int>(bits_() % static_cast<std::uint64_t>(n)); }

private:
    // An option a user might type: whole days most of the time, sometimes
    // fractions; a price the model gives at some volatility of the bracket.
    Input Option(Side side)
    {
        Input in{side, Uniform(1, 1000), 0, Uniform(0, 1000), 0, Uniform(-2, 20)};
        in.spot = in.strike * Uniform(0.5, 2);
        if (Below(2) == 0)
            in.days = std::floor(in.days);
        return in;
    }

    Input Realistic(Side side)
    {
        Input in = Option(side);
        in.marketPrice = ModelPrice(side, in.strike, in.spot, in.days, Uniform(0, 500), in.rate);
        return in;
    }

    // A market price that is exactly the model price at a volatility the
    // bisection can visit: 100 itself, or a midpoint of one of its brackets.
    Input Tie(Side side)
    {
        Input in = Option(side);
        double sigma = 100;
        if (const int depth = Below(20); depth > 0) {
            if (Below(2) == 0 && depth <= 17)
                sigma = 100 * (2 * Below(1 << (depth - 1)) + 1) / std::ldexp(1, depth);
            else
                sigma = 100 + 400 * (2 * Below(1 << (depth - 1)) + 1) / std::ldexp(1, depth);
        }
        in.marketPrice = ModelPrice(side, in.strike, in.spot, in.days, sigma, in.rate);
        return in;
    }

    // Where the model price is at or below the intrinsic value and flat.
    Input NearZeroVolatility(Side side)
    {
        Input in = Option(side);
        in.marketPrice = ModelPrice(side, in.strike, in.spot, in.days, Uniform(0, 0.5), in.rate);
        return in;
    }

    // An option out of the money, priced at nothing or at rounding noise:
    // the search is steered there by exact zeros and values near 1e-14.
    Input OutOfTheMoneyAtNothing(Side side)
    {
        Input in = Option(side);
        const double ratio = Uniform(1.01, 1.5);
        in.spot = side == Side::Call ? in.strike / ratio : in.strike * ratio;
        in.days = std::floor(Uniform(1, 60));
        const double noise[] = {0, 0, 1e-14, -1e-14, 3e-15, 1e-300};
        in.marketPrice = noise[Below(6)];
        return in;
    }

    // Zero and negative days, strike or spot 0, spot equal to strike,
    // infinities and NaNs in any field.
    Input Degenerate(Side side)
    {
        Input in = Realistic(side);
        const double days[] = {0, -1, -17, 1e-300, kInf, kNaN};
        const double strikes[] = {0, -250, kInf, kNaN};
        const double spots[] = {0, in.strike, kInf, kNaN};
        const double rates[] = {0, -100, 1e6, kInf, -kInf, kNaN};
        const double prices[] = {0, -1, 1e300, kInf, kNaN, 5e-324};
        for (int changes = 1 + Below(2); changes > 0; --changes) {
            switch (Below(5)) {
            case 0: in.days = days[Below(6)]; break;
            case 1: in.strike = strikes[Below(4)]; break;
            case 2: in.spot = spots[Below(4)]; break;
            case 3: in.rate = rates[Below(6)]; break;
            default: in.marketPrice = prices[Below(6)]; break;
            }
        }
        return in;
    }

    std::mt19937_64 bits_{20260518};
};

}  // namespace tavrix::testing_inputs
