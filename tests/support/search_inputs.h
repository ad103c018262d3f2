#pragma once

// Generated inputs of the implied-volatility search, from a fixed seed and
// the same on every platform: realistic options, ties with a model price,
// near-zero volatilities, options out of the money priced at nothing, and
// degenerate inputs; without a dividend yield, as the calculator has them,
// or with one. Shared by the tests that hold faster forms of the
// search to the scalar one, the programs that compare platforms, and the
// benchmarks that do the same on more inputs.

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "pricing/pricing.h"

namespace tavrix::test {

enum class Side { Call, Put };

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Input {
    Side side;
    double strike, spot, days, marketPrice, rate;
    double dividend = 0.0;  // percent a year
};

// Whether the input has a dividend field other than +0, the calculator's.
inline bool HasDividend(const Input& in) { return in.dividend != 0 || std::signbit(in.dividend); }

inline std::string Describe(const Input& in)
{
    std::ostringstream os;
    os.precision(17);
    os << (in.side == Side::Call ? "call" : "put") << " strike " << in.strike << " spot " << in.spot << " days "
       << in.days << " price " << in.marketPrice << " rate " << in.rate;
    if (HasDividend(in))
        os << " dividend " << in.dividend;
    return os.str();
}

inline ImpliedVolatilityRequest RequestOf(const Input& in)
{
    return {in.strike, in.spot, in.days, in.marketPrice, in.rate, in.side == Side::Put, in.dividend};
}

// The scalar search: the calculator's functions without a dividend, the
// request's with one.
inline double Search(const Input& in)
{
    if (HasDividend(in))
        return ImpliedVolatility(RequestOf(in));
    return in.side == Side::Call ? ImpliedVolatilityCall(in.strike, in.spot, in.days, in.marketPrice, in.rate)
                                 : ImpliedVolatilityPut(in.strike, in.spot, in.days, in.marketPrice, in.rate);
}

inline double ModelPrice(Side side, double strike, double spot, double days, double volatility, double rate,
                         double dividend = 0.0)
{
    OptionValues values;
    PriceOptions(values, strike, spot, days, volatility, rate, dividend);
    return side == Side::Call ? values.call : values.put;
}

// Inputs from a fixed seed. The doubles are made from the raw bits so that
// every platform generates the same inputs (the standard distributions are
// free to differ between libraries). Without dividends the inputs are those
// the tests and the table of hard cases were made from; with them, another
// sequence, from another seed, in which three options in four have a
// dividend yield and the degenerate ones odd yields too.
class InputGenerator {
public:
    InputGenerator() = default;
    struct WithDividends {};
    explicit InputGenerator(WithDividends) : withDividends_(true), bits_(20261216) {}

    Input Next(int i)
    {
        const Side side = i % 2 == 0 ? Side::Call : Side::Put;
        switch ((i / 2) % 5) {
        case 0:
            return Realistic(side);
        case 1:
            return Tie(side);
        case 2:
            return NearZeroVolatility(side);
        case 3:
            return OutOfTheMoneyAtNothing(side);
        default:
            return Degenerate(side);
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
        if (withDividends_)
            in.dividend = Below(4) == 0 ? 0.0 : Uniform(0, 15);
        return in;
    }

    Input Realistic(Side side)
    {
        Input in = Option(side);
        const double volatility = Uniform(kSearchLowest, kSearchHighest);
        in.marketPrice = ModelPrice(side, in.strike, in.spot, in.days, volatility, in.rate, in.dividend);
        return in;
    }

    // A market price that is exactly the model price at a volatility the
    // bisection can visit: 100 itself, or a midpoint of one of its brackets.
    Input Tie(Side side)
    {
        Input in = Option(side);
        // After `depth` steps the bracket is 1 / 2^depth of the first step's:
        // [kSearchLowest, kSearchFirstGuess] or [kSearchFirstGuess, kSearchHighest].
        double sigma = kSearchFirstGuess;
        if (const int depth = Below(kSearchStepsUp); depth > 0) {
            const bool below = Below(2) == 0 && depth < kSearchStepsDown;
            const double share = (2 * Below(1 << (depth - 1)) + 1) / std::ldexp(1, depth);
            sigma = below ? kSearchLowest + (kSearchFirstGuess - kSearchLowest) * share
                          : kSearchFirstGuess + (kSearchHighest - kSearchFirstGuess) * share;
        }
        in.marketPrice = ModelPrice(side, in.strike, in.spot, in.days, sigma, in.rate, in.dividend);
        return in;
    }

    // Where the model price is at or below the intrinsic value and flat.
    Input NearZeroVolatility(Side side)
    {
        Input in = Option(side);
        in.marketPrice = ModelPrice(side, in.strike, in.spot, in.days, Uniform(0, 0.5), in.rate, in.dividend);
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
        const double dividends[] = {0, -0.0, -5, 100, 1e-300, 1e6, kInf, kNaN};
        for (int changes = 1 + Below(2); changes > 0; --changes) {
            switch (Below(withDividends_ ? 6 : 5)) {
            case 0:
                in.days = days[Below(6)];
                break;
            case 1:
                in.strike = strikes[Below(4)];
                break;
            case 2:
                in.spot = spots[Below(4)];
                break;
            case 3:
                in.rate = rates[Below(6)];
                break;
            case 4:
                in.marketPrice = prices[Below(6)];
                break;
            default:
                in.dividend = dividends[Below(8)];
                break;
            }
        }
        return in;
    }

    bool withDividends_ = false;
    std::mt19937_64 bits_{20260518};
};

}  // namespace tavrix::test
