// A dividend yield: the Black-Scholes-Merton prices are the Black-Scholes
// ones on the spot discounted by e^(qT), to the bit, and the search inverts
// them like any other.

#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "pricing/black_scholes.h"
#include "pricing/elementary_functions.h"
#include "pricing/implied_volatility.h"
#include "tests/support/expect_same_double.h"

namespace {

struct Option {
    const char* name;
    double strike, spot, days, rate, dividend;
};

std::ostream& operator<<(std::ostream& os, const Option& o) { return os << o.name; }

class WithADividend : public testing::TestWithParam<Option> {};

TEST_P(WithADividend, prices_are_those_on_the_discounted_spot)
{
    const Option& o = GetParam();
    const double discountedSpot = o.spot / tavrix::Exp(o.dividend / 100 * (o.days / 365.0));
    for (double volatility : {0.0, 12.5, 40.0, 100.0, 500.0}) {
        tavrix::OptionValues merton, onDiscountedSpot;
        tavrix::PriceOptions(merton, o.strike, o.spot, o.days, volatility, o.rate, o.dividend);
        tavrix::PriceOptions(onDiscountedSpot, o.strike, discountedSpot, o.days, volatility, o.rate);
        EXPECT_SAME_DOUBLE(onDiscountedSpot.d1, merton.d1) << volatility;
        EXPECT_SAME_DOUBLE(onDiscountedSpot.d2, merton.d2) << volatility;
        EXPECT_SAME_DOUBLE(onDiscountedSpot.call, merton.call) << volatility;
        EXPECT_SAME_DOUBLE(onDiscountedSpot.put, merton.put) << volatility;
    }
}

TEST_P(WithADividend, the_search_finds_the_volatility_a_price_was_made_at)
{
    const Option& o = GetParam();
    for (bool put : {false, true})
        for (double volatility : {8.0, 25.0, 61.0, 140.0}) {
            tavrix::OptionValues v;
            tavrix::PriceOptions(v, o.strike, o.spot, o.days, volatility, o.rate, o.dividend);
            const tavrix::ImpliedVolatilityRequest q{o.strike, o.spot, o.days,    put ? v.put : v.call,
                                                     o.rate,   put,    o.dividend};
            EXPECT_NEAR(volatility, tavrix::ImpliedVolatility(q), tavrix::kSearchStopWidth)
                << (put ? "put at " : "call at ") << volatility;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, WithADividend,
                         testing::Values(Option{"index_a_quarter", 2500, 2480, 91, 4, 1.8},
                                         Option{"stock_a_year", 100, 105, 365, 3, 4.5},
                                         Option{"high_yield_two_years", 50, 48, 730, 5, 9},
                                         Option{"yield_above_the_rate", 250, 263.95, 17, 0.34, 2}),
                         [](const testing::TestParamInfo<Option>& info) { return std::string(info.param.name); });

}  // namespace
