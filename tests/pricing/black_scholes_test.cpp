// The pricer's values: the cumulative normal's known values and rounding,
// the textbook and the calculator's default options, the grouping of the
// put, degenerate inputs, and volatilities no option has.

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "pricing/black_scholes.h"
#include "tests/support/expect_same_double.h"

namespace {

using tavrix::CumulativeNormal;
using tavrix::OptionValues;
using tavrix::PriceOptions;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

OptionValues Price(double strike, double spot, double days, double vol, double rate)
{
    OptionValues values;
    values.d1 = values.d2 = values.call = values.put = -12345.0;  // must all be overwritten
    PriceOptions(values, strike, spot, days, vol, rate);
    return values;
}

struct NormalCase {
    double x;
    double expected;  // the approximation's value, to twelve decimals
};

class CumulativeNormalTable : public testing::TestWithParam<NormalCase> {};

TEST_P(CumulativeNormalTable, matches_the_approximation_to_twelve_decimals)
{
    EXPECT_NEAR(GetParam().expected, CumulativeNormal(GetParam().x), 5e-13);
}

INSTANTIATE_TEST_SUITE_P(KnownValues, CumulativeNormalTable,
                         testing::Values(NormalCase{0.0, 0.500000000525}, NormalCase{1.0, 0.841344740437},
                                         NormalCase{-1.0, 0.158655259563}, NormalCase{1.96, 0.975002174843},
                                         NormalCase{-1.96, 0.024997825157}));

TEST(CumulativeNormal, is_not_exactly_one_half_at_zero)
{
    EXPECT_NE(0.5, CumulativeNormal(0.0));
    EXPECT_SAME_DOUBLE(CumulativeNormal(0.0), CumulativeNormal(-0.0));
}

TEST(CumulativeNormal, halves_add_up_to_one_within_rounding)
{
    for (double x : {0.1, 0.5, 1.0, 2.5, 4.0, 6.0})
        EXPECT_NEAR(1.0, CumulativeNormal(x) + CumulativeNormal(-x), 2e-16) << "x = " << x;
}

TEST(CumulativeNormal, far_lower_tail_is_exactly_zero_through_the_complement)
{
    // The tail at 10 is about 7.6e-24: too small to change 1 - tail, so the
    // lower tail comes out as exactly 0 rather than as the tail itself.
    EXPECT_SAME_DOUBLE(0.0, CumulativeNormal(-10.0));
    EXPECT_SAME_DOUBLE(1.0, CumulativeNormal(10.0));
}

TEST(CumulativeNormal, infinities_and_nan)
{
    EXPECT_SAME_DOUBLE(1.0, CumulativeNormal(kInf));
    EXPECT_SAME_DOUBLE(0.0, CumulativeNormal(-kInf));
    EXPECT_TRUE(std::isnan(CumulativeNormal(kNaN)));
}

TEST(PriceOptions, textbook_at_the_money_option)
{
    const OptionValues v = Price(100, 100, 365, 20, 5);
    EXPECT_NEAR(10.450575619, v.call, 5e-10);
    EXPECT_NEAR(5.573518069, v.put, 5e-10);
    EXPECT_NEAR(0.35, v.d1, 1e-15);
    EXPECT_NEAR(0.15, v.d2, 1e-15);
}

struct PriceCase {
    double vol;
    double call;
    double put;
};

class DefaultInputsByVolatility : public testing::TestWithParam<PriceCase> {};

TEST_P(DefaultInputsByVolatility, prices_match_to_nine_decimals)
{
    const OptionValues v = Price(250, 263.95, 17, GetParam().vol, 0.34);
    EXPECT_NEAR(GetParam().call, v.call, 5e-10);
    if (!std::isnan(GetParam().put)) {
        EXPECT_NEAR(GetParam().put, v.put, 5e-10);
    }
}

INSTANTIATE_TEST_SUITE_P(Volatilities, DefaultInputsByVolatility,
                         testing::Values(PriceCase{100, 29.771312478, 15.781726572},
                                         PriceCase{20, 14.536806671, 0.547220764},
                                         PriceCase{39.97917175292969, 17.540047423, kNaN}));

TEST(PriceOptions, put_comes_from_parity_grouped_with_the_discounted_strike_first)
{
    const OptionValues v = Price(250, 263.95, 17, 300, 0.34);
    EXPECT_SAME_DOUBLE(72.44539526176375, v.call);
    // (call + K/exp(rT)) - S would give 58.455809355086785, two units higher.
    EXPECT_SAME_DOUBLE(58.45580935508677, v.put);
}

// Degenerate inputs: zero days or volatility (intrinsic values, discounted
// when time is left), strike or spot 0, negative days, and the cases where
// ln(S/K) + rT is exactly 0 with nothing to divide it by (NaN).
struct DegenerateCase {
    const char* name;
    double strike, spot, days, volatility, rate;
    double d1, d2, call, put;  // to the bit; NaN for any NaN
};

std::ostream& operator<<(std::ostream& os, const DegenerateCase& c) { return os << c.name; }

class DegenerateInputs : public testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateInputs, give_exactly_these_values)
{
    const DegenerateCase& c = GetParam();
    const OptionValues v = Price(c.strike, c.spot, c.days, c.volatility, c.rate);
    EXPECT_SAME_DOUBLE(c.d1, v.d1);
    EXPECT_SAME_DOUBLE(c.d2, v.d2);
    EXPECT_SAME_DOUBLE(c.call, v.call);
    EXPECT_SAME_DOUBLE(c.put, v.put);
}

// The strike discounted over 17 days at 0.34 %.
const double kDiscountedStrike = 250 / std::exp(0.0034 * (17 / 365.0));

INSTANTIATE_TEST_SUITE_P(
    Table, DegenerateInputs,
    testing::Values(
        // At zero days the discount factor is exactly 1.
        DegenerateCase{"zero_days_in_the_money", 250, 263.95, 0, 20, 0.34, kInf, kInf, 263.95 - 250.0, 0.0},
        DegenerateCase{"zero_days_out_of_the_money", 250, 240, 0, 20, 0.34, -kInf, -kInf, 0.0, 10.0},
        DegenerateCase{"zero_days_at_the_money", 250, 250, 0, 20, 0.34, kNaN, kNaN, kNaN, kNaN},
        DegenerateCase{"zero_volatility_call_in_the_money", 250, 263.95, 17, 0, 0.34, kInf, kInf,
                       263.95 - kDiscountedStrike, 0.0},
        DegenerateCase{"zero_volatility_put_in_the_money", 250, 240, 17, 0, 0.34, -kInf, -kInf, 0.0,
                       kDiscountedStrike - 240},
        DegenerateCase{"zero_volatility_spot_at_strike_zero_rate", 250, 250, 17, 0, 0, kNaN, kNaN, kNaN, kNaN},
        DegenerateCase{"zero_strike", 0, 263.95, 17, 20, 0.34, kInf, kInf, 263.95, 0.0},
        DegenerateCase{"zero_spot", 250, 0, 17, 20, 0.34, -kInf, -kInf, 0.0, kDiscountedStrike},
        DegenerateCase{"negative_days", 250, 263.95, -1, 20, 0.34, kNaN, kNaN, kNaN, kNaN}),
    [](const testing::TestParamInfo<DegenerateCase>& info) { return std::string(info.param.name); });

// Volatilities no option has: negative ones are not volatilities (NaN, as
// the greeks give), -0 is zero, an infinite one has no price (NaN), and a
// finite one, however large, its price: beyond a few thousand percent the
// call is worth the spot, also where sigma^2 overflows (from 1.3e156
// percent), which must not give the value at zero volatility instead. Both
// forms of PriceOptions, to the bit.
struct VolatilityCase {
    const char* name;
    double days, volatility;
    double call, put;  // to the bit; NaN for any NaN
};

std::ostream& operator<<(std::ostream& os, const VolatilityCase& c) { return os << c.name; }

class VolatilitiesNoOptionHas : public testing::TestWithParam<VolatilityCase> {};

TEST_P(VolatilitiesNoOptionHas, give_exactly_these_values)
{
    const VolatilityCase& c = GetParam();
    const OptionValues v = Price(250, 263.95, c.days, c.volatility, 0.34);
    EXPECT_SAME_DOUBLE(c.call, v.call);
    EXPECT_SAME_DOUBLE(c.put, v.put);
    OptionValues fromTerms;
    PriceOptions(fromTerms, tavrix::VolatilityFreeTermsOf(250, 263.95, c.days, 0.34), c.volatility);
    for (auto [a, b] :
         {std::pair{v.d1, fromTerms.d1}, {v.d2, fromTerms.d2}, {v.call, fromTerms.call}, {v.put, fromTerms.put}})
        EXPECT_SAME_DOUBLE(a, b);
    // Where there is a price, d1 and d2 say which way the normals went.
    if (!std::isnan(c.call) && c.volatility > 1e4) {
        EXPECT_GT(v.d1, 40);
        EXPECT_LT(v.d2, -40);
    }
}

// The put at a volatility large enough that N(d1) = 1 and N(d2) = 0: parity
// from the call, the spot.
const double kPutAtLargeVolatility = 263.95 + (kDiscountedStrike - 263.95);

INSTANTIATE_TEST_SUITE_P(
    Table, VolatilitiesNoOptionHas,
    testing::Values(VolatilityCase{"ten_thousand_percent", 17, 1e4, 263.95, kPutAtLargeVolatility},
                    VolatilityCase{"1e156_percent", 17, 1e156, 263.95, kPutAtLargeVolatility},
                    VolatilityCase{"2e156_percent_whose_square_overflows", 17, 2e156, 263.95, kPutAtLargeVolatility},
                    VolatilityCase{"the_largest_double", 17, std::numeric_limits<double>::max(), 263.95,
                                   kPutAtLargeVolatility},
                    VolatilityCase{"1e155_percent_over_a_thousand_years_whose_variance_overflows", 365e3, 1e155, 263.95,
                                   263.95 + (250 / std::exp(0.0034 * (365e3 / 365.0)) - 263.95)},
                    VolatilityCase{"infinite", 17, kInf, kNaN, kNaN}, VolatilityCase{"negative", 17, -20, kNaN, kNaN},
                    VolatilityCase{"the_least_negative", 17, -std::numeric_limits<double>::denorm_min(), kNaN, kNaN},
                    VolatilityCase{"minus_infinity", 17, -kInf, kNaN, kNaN},
                    VolatilityCase{"negative_zero_is_zero", 17, -0.0, 263.95 - kDiscountedStrike, 0.0}),
    [](const testing::TestParamInfo<VolatilityCase>& info) { return std::string(info.param.name); });

// A volatility whose square overflows over a time so short that s = sigma
// sqrt(t) is 1: the price of a total standard deviation of 1, as an option
// of a year at 100 % and no rate has it (the rate's effect over 1e-316
// years is nothing), not the spot and not the value at zero volatility.
TEST(PriceOptions, huge_volatility_over_a_tiny_time_prices_its_total_deviation)
{
    const double days = 365 * 0x1p-1050;  // t = 2^-1050, sqrt(t) = 2^-525, exactly
    const OptionValues v = Price(250, 263.95, days, 100 * 0x1p525, 0.34);
    const OptionValues year = Price(250, 263.95, 365, 100, 0);
    EXPECT_NEAR(year.call, v.call, 1e-12);
    EXPECT_NEAR(year.put, v.put, 1e-12);
    EXPECT_NEAR(year.d1, v.d1, 1e-15);
    EXPECT_NEAR(year.d2, v.d2, 1e-15);
}

}  // namespace
