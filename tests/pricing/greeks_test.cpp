// The greeks against central differences of the pricer's own prices, in the
// units they are given in; and NaN where there is no derivative to take.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "pricing/black_scholes.h"
#include "pricing/greeks.h"
#include "tests/pricing/greeks_cases.h"

namespace {

using tavrix::ImpliedVolatilityRequest;
using tavrix::OptionGreeks;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// How far the derivative of the pricer's cumulative normal (Abramowitz and
// Stegun 26.2.17) may be from the exact density, and its second derivative
// from the density's: the greeks take the exact density, the differences
// below the pricer's approximation, so they may differ by these times the
// sensitivity of d1 and d2. (Largest absolute differences over [0, 12],
// from the approximation's closed form, rounded up.)
constexpr double kSlopeError = 2.6e-6;
constexpr double kCurvatureError = 5.9e-5;

using Option = tavrix::test::GreeksCase;

double Price(const Option& o)
{
    tavrix::OptionValues v;
    tavrix::PriceOptions(v, o.strike, o.spot, o.days, o.volatility, o.rate, o.dividend);
    return o.put ? v.put : v.call;
}

// The price with one input moved by h.
double PriceWith(Option o, double Option::*input, double h)
{
    o.*input += h;
    return Price(o);
}

double Central(const Option& o, double Option::*input, double h)
{
    return (PriceWith(o, input, h) - PriceWith(o, input, -h)) / (2 * h);
}

class AgainstCentralDifferences : public testing::TestWithParam<Option> {};

TEST_P(AgainstCentralDifferences, every_greek_is_the_pricer_s_own_derivative_in_its_units)
{
    const Option& o = GetParam();
    const OptionGreeks g =
        tavrix::GreeksOf(tavrix::TermsOf({o.strike, o.spot, o.days, 0, o.rate, o.put, o.dividend}), o.volatility);

    const double t = o.days / 365, v = o.volatility / 100, r = o.rate / 100, q = o.dividend / 100;
    const double s = v * std::sqrt(t);
    const double a = o.spot * std::exp(-q * t), b = o.strike * std::exp(-r * t);
    const double d1 = (std::log(o.spot / o.strike) + (r - q + v * v / 2) * t) / s, d2 = d1 - s;
    const double sensitivityToTime =
        std::fabs(r - q + v * v / 2) / s + std::fabs(d1) / (2 * t) + v / (2 * std::sqrt(t));
    // What the approximation's derivatives allow, and a little for the
    // differences' own truncation and rounding.
    const auto slack = [&](double approximation, double greek) {
        return approximation + 2e-7 * std::fabs(greek) + 1e-10 * (a + b);
    };

    const double hSpot = o.spot * 1e-4;
    EXPECT_NEAR(Central(o, &Option::spot, hSpot), g.delta, slack((a + b) * kSlopeError / (o.spot * s), g.delta));
    const double hGamma = o.spot * 1e-3;
    const double gamma =
        (PriceWith(o, &Option::spot, hGamma) - 2 * Price(o) + PriceWith(o, &Option::spot, -hGamma)) / (hGamma * hGamma);
    EXPECT_NEAR(gamma, g.gamma,
                slack(2 * kSlopeError / (o.spot * s) + (a + b) * kCurvatureError / (o.spot * s * o.spot * s) +
                          (a + b) * kSlopeError / (o.spot * o.spot * s),
                      g.gamma));
    // Per volatility point: a step of the input, which is in percent.
    EXPECT_NEAR(Central(o, &Option::volatility, 0.01), g.vega,
                slack((a + b) * kSlopeError * std::max(std::fabs(d1), std::fabs(d2)) / v / 100, g.vega));
    // Per calendar day passing: the days to expiry going down.
    EXPECT_NEAR(-Central(o, &Option::days, 0.01), g.theta,
                slack((a + b) * kSlopeError * sensitivityToTime / 365, g.theta));
    // Per rate point.
    EXPECT_NEAR(Central(o, &Option::rate, 0.01), g.rho, slack((a + b) * kSlopeError * (t / s) / 100, g.rho));
}

INSTANTIATE_TEST_SUITE_P(Table, AgainstCentralDifferences, testing::ValuesIn(tavrix::test::kGreeksCases),
                         [](const testing::TestParamInfo<Option>& info) { return std::string(info.param.name); });

// A call held long loses value as time passes and gains with volatility; a
// put's delta is negative; a call's and a put's gamma and vega are the same.
TEST(Greeks, have_the_signs_traders_expect)
{
    const ImpliedVolatilityRequest call{100, 100, 182, 0, 2, false, 1};
    ImpliedVolatilityRequest put = call;
    put.put = true;
    const OptionGreeks c = tavrix::GreeksOf(tavrix::TermsOf(call), 30), p = tavrix::GreeksOf(tavrix::TermsOf(put), 30);
    EXPECT_GT(c.delta, 0);
    EXPECT_LT(p.delta, 0);
    EXPECT_LT(c.theta, 0);
    EXPECT_GT(c.vega, 0);
    EXPECT_GT(c.rho, 0);
    EXPECT_LT(p.rho, 0);
    EXPECT_EQ(c.gamma, p.gamma);
    EXPECT_EQ(c.vega, p.vega);
    // Deltas a dividend discount apart, e^(-0.01 * 182 / 365).
    EXPECT_NEAR(std::exp(-0.01 * 182 / 365), c.delta - p.delta, 1e-15);
}

// Where sigma^2 t overflows the greeks are still those of a huge
// volatility, not of none: the call is worth the discounted spot and the put
// the discounted strike, so the call's delta is the dividend discount and the
// put's 0, gamma and vega are 0, theta is the drift of what each is worth
// (q S e^(-q t) and r K e^(-r t) a year) and rho the put's -t K e^(-r t).
// The same at 1e156 percent (no overflow), 2e156 and 1e300 (overflow), one
// at a time and in a batch.
TEST(Greeks, at_volatilities_whose_square_overflows_are_those_of_a_huge_volatility)
{
    const double t = 17.0 / 365, q = 0.01, r = 0.0034;
    const double spotDiscount = std::exp(-q * t), strikeDiscount = std::exp(-r * t);
    for (double volatility : {1e156, 2e156, 1e300}) {
        for (bool put : {false, true}) {
            const tavrix::OptionTerms option = tavrix::TermsOf({250, 263.95, 17, 0, 0.34, put, 1});
            const std::array<tavrix::OptionTerms, 2> options{option, option};
            const std::array<double, 2> volatilities{volatility, volatility};
            std::array<OptionGreeks, 2> batch;
            tavrix::Greeks(options, volatilities, batch);
            for (const OptionGreeks& g : {tavrix::GreeksOf(option, volatility), batch[0]}) {
                SCOPED_TRACE(std::string(put ? "put at " : "call at ") + std::to_string(volatility));
                EXPECT_NEAR(put ? 0 : spotDiscount, g.delta, 1e-15);
                EXPECT_EQ(0, g.gamma);
                EXPECT_EQ(0, g.vega);
                EXPECT_NEAR(put ? r * 250 * strikeDiscount / 365 : q * 263.95 * spotDiscount / 365, g.theta, 1e-15);
                EXPECT_NEAR(put ? -t * 250 * strikeDiscount / 100 : 0, g.rho, 1e-15);
            }
        }
    }
}

struct Degenerate {
    const char* name;
    double days, volatility;
};

std::ostream& operator<<(std::ostream& os, const Degenerate& d) { return os << d.name; }

class WithoutTimeOrVolatility : public testing::TestWithParam<Degenerate> {};

TEST_P(WithoutTimeOrVolatility, every_greek_is_nan)
{
    for (bool put : {false, true}) {
        const OptionGreeks g =
            tavrix::GreeksOf(tavrix::TermsOf({250, 263.95, GetParam().days, 0, 0.34, put, 1}), GetParam().volatility);
        for (double x : {g.delta, g.gamma, g.vega, g.theta, g.rho})
            EXPECT_TRUE(std::isnan(x)) << (put ? "put " : "call ") << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutTimeOrVolatility,
                         testing::Values(Degenerate{"at_expiry", 0, 20}, Degenerate{"negative_days", -5, 20},
                                         Degenerate{"infinite_days", kInf, 20}, Degenerate{"nan_days", kNaN, 20},
                                         Degenerate{"zero_volatility", 17, 0},
                                         Degenerate{"negative_volatility", 17, -20},
                                         Degenerate{"infinite_volatility", 17, kInf},
                                         Degenerate{"nan_volatility", 17, kNaN}),
                         [](const testing::TestParamInfo<Degenerate>& info) { return std::string(info.param.name); });

}  // namespace
