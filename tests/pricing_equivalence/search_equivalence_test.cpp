// The search works out the volatility-free terms of a pricing once instead of
// at every step. That is only allowed because it changes no result by a
// single bit; these tests hold it to that over a million generated inputs,
// ties with a model price and degenerate inputs among them.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pricing/pricing.h"

namespace {

using tavrix::OptionValues;

enum class Side { Call, Put };

constexpr int kInputs = 1'000'000;
constexpr double kLowLimit = 0.0003814697265625;   // 100 / 2^18
constexpr double kHighLimit = 499.99961853027344;  // 500 - 400 / 2^20
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Input {
    Side side;
    double strike, spot, days, marketPrice, rate;
};

std::string Describe(const Input& in)
{
    std::ostringstream os;
    os.precision(17);
    os << (in.side == Side::Call ? "call" : "put") << " strike " << in.strike << " spot " << in.spot << " days "
       << in.days << " price " << in.marketPrice << " rate " << in.rate;
    return os.str();
}

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Which of two NaN operands an addition passes on is up to the compiler's
// choice of operand order, so a NaN matches any NaN; every number must
// match to the bit.
bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || SameBits(a, b); }

// The bisection as written out before the hoisting: PriceOptions with all
// five inputs at every step. Counts the steps whose model price equals the
// market price, so that the test can show its ties are real.
double SearchPricingEveryStep(const Input& in, int& ties)
{
    double lo = 0, hi = 500, sigma = 100;
    OptionValues values;
    for (;;) {
        tavrix::PriceOptions(values, in.strike, in.spot, in.days, sigma, in.rate);
        const double model = in.side == Side::Call ? values.call : values.put;
        if (in.marketPrice == model)
            ++ties;
        double width;
        if (in.marketPrice < model) {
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

double Search(const Input& in)
{
    return in.side == Side::Call ? tavrix::ImpliedVolatilityCall(in.strike, in.spot, in.days, in.marketPrice, in.rate)
                                 : tavrix::ImpliedVolatilityPut(in.strike, in.spot, in.days, in.marketPrice, in.rate);
}

double ModelPrice(Side side, double strike, double spot, double days, double volatility, double rate)
{
    OptionValues values;
    tavrix::PriceOptions(values, strike, spot, days, volatility, rate);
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

TEST(SearchEquivalence, every_result_matches_the_search_that_prices_each_step_from_scratch)
{
    InputGenerator inputs;
    int mismatches = 0, ties = 0, lowLimits = 0, highLimits = 0;
    std::string examples;
    for (int i = 0; i < kInputs; ++i) {
        const Input in = inputs.Next(i);
        const double want = SearchPricingEveryStep(in, ties);
        const double got = Search(in);
        if (!SameBits(want, got) && ++mismatches <= 5) {
            std::ostringstream os;
            os.precision(17);
            os << "\n  " << Describe(in) << ": expected " << want << ", got " << got;
            examples += os.str();
        }
        lowLimits += want == kLowLimit;
        highLimits += want == kHighLimit;
    }
    EXPECT_EQ(0, mismatches) << examples;

    // The inputs reach what they are meant to reach: ties that raise the
    // lower bound, and both ends of the bracket.
    EXPECT_GT(ties, kInputs / 20);
    EXPECT_GT(lowLimits, kInputs / 50);
    EXPECT_GT(highLimits, kInputs / 50);
}

TEST(SearchEquivalence, pricing_with_invariants_matches_pricing_from_scratch_in_every_field)
{
    InputGenerator inputs;
    int mismatches = 0;
    std::string examples;
    for (int i = 0; i < kInputs; ++i) {
        const Input in = inputs.Next(i);
        // The first guess, a point of the bracket, or one of the odd inputs.
        const double volatilities[] = {100, inputs.Uniform(0, 500), 0, -5, kInf, kNaN};
        const double volatility = volatilities[i % 6];

        OptionValues fromScratch, prepared;
        tavrix::PriceOptions(fromScratch, in.strike, in.spot, in.days, volatility, in.rate);
        tavrix::PriceOptions(prepared, tavrix::PrepareOptions(in.strike, in.spot, in.days, in.rate), volatility);
        const bool same = SameValue(fromScratch.d1, prepared.d1) && SameValue(fromScratch.d2, prepared.d2) &&
                          SameValue(fromScratch.call, prepared.call) && SameValue(fromScratch.put, prepared.put);
        if (!same && ++mismatches <= 5)
            examples += "\n  " + Describe(in) + " volatility " + std::to_string(volatility);
    }
    EXPECT_EQ(0, mismatches) << examples;
}

}  // namespace
