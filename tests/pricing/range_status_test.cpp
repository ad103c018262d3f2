// The range status: a price is ok only where it lies above the option's
// value at zero volatility and below its value at the top of the bracket
// by more than the pricer's rounding noise. Options deep in the money quoted
// at parity, where the value is flat and only noise steers the search, are
// the case it is there for.

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "pricing/range_status.h"

namespace {

using tavrix::ImpliedVolatilityRequest;
using tavrix::RangeLimits;
using tavrix::RangeStatus;
using tavrix::RangeStatusOf;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const char* Name(RangeStatus s)
{
    return s == RangeStatus::ok ? "ok" : s == RangeStatus::belowRange ? "belowRange" : "aboveRange";
}

// n units in the last place from x, up (n > 0) or down.
double Ulps(double x, int n)
{
    for (; n > 0; --n)
        x = std::nextafter(x, kInf);
    for (; n < 0; ++n)
        x = std::nextafter(x, -kInf);
    return x;
}

struct PriceCase {
    const char* name;
    bool put;
    double strike, spot, days, rate, dividend;
    double price;
    RangeStatus expected;
};

std::ostream& operator<<(std::ostream& os, const PriceCase& c) { return os << c.name; }

class StatusOfPrice : public testing::TestWithParam<PriceCase> {};

TEST_P(StatusOfPrice, is_as_expected)
{
    const PriceCase& c = GetParam();
    const ImpliedVolatilityRequest q{c.strike, c.spot, c.days, c.price, c.rate, c.put, c.dividend};
    EXPECT_STREQ(Name(c.expected), Name(RangeStatusOf(q)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusOfPrice,
    testing::Values(
        // Quoted at parity, one day to expiry, no rate: the search gives
        // 100.25 % and 144.15 % here, but no volatility is determined.
        PriceCase{"below_parity", false, 3.3, 5, 1, 0, 0, 1.70, RangeStatus::belowRange},
        PriceCase{"at_parity", false, 2.82, 5, 1, 0, 0, 2.18, RangeStatus::belowRange},
        PriceCase{"a_little_time_value", false, 2.82, 5, 1, 0, 0, 2.182, RangeStatus::ok},
        // Its value at 500 % is 2.185.
        PriceCase{"a_cent_of_time_value_in_a_day", false, 2.82, 5, 1, 0, 0, 2.19, RangeStatus::aboveRange},
        PriceCase{"an_ordinary_call", false, 250, 263.95, 17, 0.34, 0, 17.54, RangeStatus::ok},
        PriceCase{"an_ordinary_put_with_a_dividend", true, 250, 263.95, 17, 0.34, 2.5, 5, RangeStatus::ok},
        PriceCase{"more_than_the_spot", false, 250, 263.95, 17, 0.34, 0, 1000, RangeStatus::aboveRange},
        PriceCase{"nothing_for_a_call_in_the_money", false, 250, 263.95, 17, 0.34, 0, 0, RangeStatus::belowRange},
        // The pricer has no value at zero volatility (0 / 0 in d1): taken as
        // 0, so a small price is ok.
        PriceCase{"no_value_at_zero_volatility_nothing", false, 250, 250, 10, 0, 0, 0, RangeStatus::belowRange},
        PriceCase{"no_value_at_zero_volatility_a_little", false, 250, 250, 10, 0, 0, 0.01, RangeStatus::ok},
        // At expiry the value is flat at the intrinsic value: never ok.
        PriceCase{"expiry_at_intrinsic", false, 250, 263.95, 0, 0.34, 0, 263.95 - 250, RangeStatus::belowRange},
        PriceCase{"expiry_above_intrinsic", false, 250, 263.95, 0, 0.34, 0, 14, RangeStatus::aboveRange},
        // No value at all at expiry with the spot at the strike, or before
        // any time is left: the search ends at the top, and so does this,
        // unless the price is below the value at zero volatility, 0.
        PriceCase{"expiry_at_the_strike", false, 250, 250, 0, 0.34, 0, 0, RangeStatus::aboveRange},
        PriceCase{"expiry_at_the_strike_below_nothing", false, 250, 250, 0, 0.34, 0, -1, RangeStatus::belowRange},
        PriceCase{"negative_days", true, 250, 263.95, -3, 0.34, 0, 5, RangeStatus::aboveRange},
        PriceCase{"nan_price", false, 250, 263.95, 17, 0.34, 0, kNaN, RangeStatus::aboveRange}),
    [](const testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.name); });

struct OptionCase {
    const char* name;
    bool put;
    double strike, spot, days, rate, dividend;
};

std::ostream& operator<<(std::ostream& os, const OptionCase& c) { return os << c.name; }

ImpliedVolatilityRequest At(const OptionCase& c, double price)
{
    return {c.strike, c.spot, c.days, price, c.rate, c.put, c.dividend};
}

// Deep in the money, where the value at zero volatility is the discounted
// intrinsic value and stays flat far up the bracket.
class AtParity : public testing::TestWithParam<OptionCase> {};

TEST_P(AtParity, prices_within_the_noise_above_parity_are_below_range_and_beyond_it_ok)
{
    const RangeLimits limits = tavrix::RangeLimitsOf(At(GetParam(), 0));
    const double parity = limits.lowest;
    const double edge = parity + limits.noiseLowest;
    ASSERT_GT(parity, 0);
    // The noise is many units in the last place of the price: a price one
    // unit above parity is noise, not a volatility.
    EXPECT_GT(edge, Ulps(parity, 8));
    for (int ulps : {-3, -1, 0, 1})
        EXPECT_STREQ("belowRange", Name(RangeStatusOf(At(GetParam(), Ulps(parity, ulps))))) << ulps << " ulps";
    for (int ulps : {-3, -1, 0})
        EXPECT_STREQ("belowRange", Name(RangeStatusOf(At(GetParam(), Ulps(edge, ulps))))) << ulps << " ulps";
    for (int ulps : {1, 3})
        EXPECT_STREQ("ok", Name(RangeStatusOf(At(GetParam(), Ulps(edge, ulps))))) << ulps << " ulps";
}

INSTANTIATE_TEST_SUITE_P(Table, AtParity,
                         testing::Values(OptionCase{"call_one_day_no_rate", false, 2.82, 5, 1, 0, 0},
                                         OptionCase{"call_a_month_with_a_rate", false, 2.82, 5, 30, 5, 0},
                                         OptionCase{"put_one_day_no_rate", true, 5, 2.82, 1, 0, 0},
                                         OptionCase{"put_ten_days_with_a_rate", true, 5, 2.82, 10, 3, 0},
                                         OptionCase{"call_on_a_small_spot", false, 0.0282, 0.05, 5, 1, 0},
                                         OptionCase{"call_on_a_large_spot", false, 28200, 50000, 7, 2, 0},
                                         OptionCase{"put_on_a_large_spot", true, 50000, 28200, 3, 0, 0},
                                         OptionCase{"call_with_a_dividend", false, 50, 100, 20, 1, 3}),
                         [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// At the top of the bracket the value is the option's at 500 %.
class AtTheTop : public testing::TestWithParam<OptionCase> {};

TEST_P(AtTheTop, prices_within_the_noise_below_the_top_are_above_range_and_beyond_it_ok)
{
    const RangeLimits limits = tavrix::RangeLimitsOf(At(GetParam(), 0));
    const double edge = limits.highest - limits.noiseHighest;
    ASSERT_LT(limits.lowest, edge);
    EXPECT_LT(edge, Ulps(limits.highest, -8));
    for (int ulps : {3, 1, 0})
        EXPECT_STREQ("aboveRange", Name(RangeStatusOf(At(GetParam(), Ulps(edge, ulps))))) << ulps << " ulps";
    for (int ulps : {0, 1, 3})
        EXPECT_STREQ("aboveRange", Name(RangeStatusOf(At(GetParam(), Ulps(limits.highest, ulps))))) << ulps << " ulps";
    for (int ulps : {-1, -3})
        EXPECT_STREQ("ok", Name(RangeStatusOf(At(GetParam(), Ulps(edge, ulps))))) << ulps << " ulps";
}

INSTANTIATE_TEST_SUITE_P(Table, AtTheTop,
                         testing::Values(OptionCase{"call_at_the_money_a_year", false, 100, 100, 365, 1, 0},
                                         OptionCase{"put_at_the_money_a_month", true, 100, 100, 30, 1, 0},
                                         OptionCase{"call_in_the_money_long", false, 50, 100, 5000, 4, 0},
                                         OptionCase{"put_out_of_the_money_with_a_dividend", true, 80, 100, 90, 2, 6},
                                         OptionCase{"call_on_a_small_spot", false, 0.0282, 0.05, 5, 1, 0}),
                         [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

}  // namespace
