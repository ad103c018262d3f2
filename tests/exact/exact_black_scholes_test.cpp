// The exact prices and greeks against the 320-bit closed form: time values
// to their relative accuracy however tiny, the intrinsic part, the price,
// the greeks; the batch against the scalar to the bit; the edges.

#include "pricing/exact_black_scholes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pricing/exact_terms_lanes.h"
#include "pricing/greeks.h"
#include "tests/exact/exact_cases.h"
#include "tests/exact/mpfr_black_scholes.h"
#include "tests/support/same_bits.h"

namespace tavrix::test {
namespace {

constexpr double kU = 0x1p-53;

// |computed - exact| / |exact| in units of 2^-53, and 0 where both are 0.
double RelativeUnits(double computed, const Big& exact)
{
    if (mpfr_zero_p(exact.p()))
        return computed == 0 ? 0.0 : std::numeric_limits<double>::infinity();
    Big diff = Big(computed) - exact;
    mpfr_div(diff.p(), diff.p(), exact.p(), MPFR_RNDN);
    return std::fabs(diff.d()) / kU;
}

std::string Describe(const PricedCase& c)
{
    const ImpliedVolatilityRequest& o = c.option;
    return "K=" + std::to_string(o.strike) + " S=" + std::to_string(o.spot) + " days=" + std::to_string(o.days) +
           " vol=" + std::to_string(c.volatilityPercent) + " r=" + std::to_string(o.ratePercent) +
           " q=" + std::to_string(o.dividendPercent) + (o.put ? " put" : " call");
}

// Time value within 32 u (the 25 u of the normalised value and the
// discounting's), the intrinsic value within 8 u, the price within 32 u;
// time values below 2^-1000 within that plus a few units of 2^-1074.
void ExpectValuesWithinBounds(const std::vector<PricedCase>& cases)
{
    double worstTime = 0, worstPrice = 0;
    for (const PricedCase& c : cases) {
        const ExactValues got = ExactValuesOf(c.option, c.volatilityPercent);
        const BigValues want = OracleValues(c.option, c.volatilityPercent);
        const double timeValue = want.timeValue.d();
        if (std::fabs(timeValue) > 0x1p-1000) {
            const double units = RelativeUnits(got.timeValue, want.timeValue);
            worstTime = std::fmax(worstTime, units);
            ASSERT_LE(units, 32) << Describe(c) << " time value " << got.timeValue << " vs " << timeValue;
        } else {
            ASSERT_LE(std::fabs(got.timeValue - timeValue), 32 * kU * timeValue + 0x1p-1072) << Describe(c);
        }
        // The log-moneyness is a sum of ln(S/K) (within 2^-70 of itself)
        // and (r - q)T: where they cancel, the intrinsic value is off by
        // that 2^-70 |ln(S/K)| times the discounted forward.
        const ImpliedVolatilityRequest& o = c.option;
        const double logRatio = std::fabs(std::log(o.spot / o.strike));
        const double forward = o.spot * std::exp(-o.dividendPercent / 100 * o.days / 365) +
                               o.strike * std::exp(-o.ratePercent / 100 * o.days / 365);
        ASSERT_LE(std::fabs(got.intrinsic - want.intrinsic.d()),
                  8 * kU * std::fabs(want.intrinsic.d()) + 0x1p-69 * logRatio * forward)
            << Describe(c);
        if (std::fabs(want.price.d()) > 0x1p-1000) {
            const double units = RelativeUnits(got.price, want.price);
            worstPrice = std::fmax(worstPrice, units);
            ASSERT_LE(units, 32) << Describe(c) << " price " << got.price << " vs " << want.price.d();
        } else {
            ASSERT_LE(std::fabs(got.price - want.price.d()), 32 * kU * want.price.d() + 0x1p-1072) << Describe(c);
        }
    }
    ::testing::Test::RecordProperty("worst_time_value_units", std::to_string(worstTime));
    ::testing::Test::RecordProperty("worst_price_units", std::to_string(worstPrice));
}

TEST(ExactPrices, TimeValuesKeepTheirRelativeAccuracyAcrossTheRegimes) { ExpectValuesWithinBounds(RegimeTable()); }

TEST(ExactPrices, RandomSweepWithinBounds) { ExpectValuesWithinBounds(RandomCases(8000, 2027)); }

TEST(ExactPrices, TinyTimeValueDeepInTheMoneyIsNotLostInThePrice)
{
    // A day to expiry, 36 % volatility, strike half the spot: the time
    // value is some 1e-300, far below the price's last digit; it must
    // still come out to its own relative accuracy.
    const PricedCase c{{50.0, 100.0, 1.0, 0.0, 1.0, false, 0.0}, 36.0};
    const ExactValues got = ExactValuesOf(c.option, c.volatilityPercent);
    const BigValues want = OracleValues(c.option, c.volatilityPercent);
    EXPECT_GT(got.timeValue, 0.0);
    EXPECT_LT(got.timeValue, 1e-290);
    EXPECT_LE(RelativeUnits(got.timeValue, want.timeValue), 32);
    EXPECT_EQ(got.price, got.intrinsic);
}

TEST(ExactPrices, EdgesOfVolatilityAndTime)
{
    const ImpliedVolatilityRequest call{90.0, 100.0, 30.0, 0.0, 5.0, false, 2.0};
    ImpliedVolatilityRequest put = call;
    put.put = true;
    const BigValues zero = OracleValues(call, 0.0);
    EXPECT_EQ(ExactValuesOf(call, 0.0).timeValue, 0.0);
    EXPECT_LE(RelativeUnits(ExactPrice(call, 0.0), zero.price), 8);
    EXPECT_EQ(ExactPrice(put, 0.0), 0.0);
    // Infinite volatility: the call is worth the discounted spot, the put
    // the discounted strike.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NEAR(ExactPrice(call, inf), 100 * std::exp(-0.02 * 30 / 365), 1e-12);
    EXPECT_NEAR(ExactPrice(put, inf), 90 * std::exp(-0.05 * 30 / 365), 1e-12);
    // At expiry, the intrinsic value of the spot.
    ImpliedVolatilityRequest expiring = call;
    expiring.days = 0;
    EXPECT_EQ(ExactPrice(expiring, 30.0), 10.0);
    EXPECT_TRUE(std::isnan(ExactPrice(call, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(ExactPrice(call, -1.0)));
}

// Each greek relative to its own size within 64 u; theta relative to the
// largest of its three terms (a sum of terms of either sign).
// The worst of each, in units of 2^-53 of its scale (where the scale is
// above the absolute floor), goes to the test's properties.
void ExpectGreeksWithinBounds(const std::vector<PricedCase>& cases, const std::string& name)
{
    double worst[5] = {};
    for (const PricedCase& c : cases) {
        const OptionGreeks got = ExactGreeksOf(c.option, c.volatilityPercent);
        const OptionGreeks want = OracleGreeks(c.option, c.volatilityPercent);
        int which = 0;
        const auto close = [&](double g, double w, double scale) {
            if (scale > 0x1p-1000)
                worst[which] = std::fmax(worst[which], std::fabs(g - w) / (kU * scale));
            ++which;
            return std::fabs(g - w) <= 64 * kU * scale + 0x1p-1060;
        };
        ASSERT_TRUE(close(got.delta, want.delta, std::fabs(want.delta))) << Describe(c) << " delta";
        ASSERT_TRUE(close(got.gamma, want.gamma, std::fabs(want.gamma))) << Describe(c) << " gamma";
        ASSERT_TRUE(close(got.vega, want.vega, std::fabs(want.vega))) << Describe(c) << " vega";
        ASSERT_TRUE(close(got.rho, want.rho, std::fabs(want.rho))) << Describe(c) << " rho";
        const double t = c.option.days / 365, sigma = c.volatilityPercent / 100;
        const double thetaScale =
            (std::fabs(want.vega * 100 * sigma / (2 * t)) + std::fabs(c.option.ratePercent / 100 * want.rho * 100 / t) +
             std::fabs(c.option.dividendPercent / 100 * c.option.spot * want.delta)) /
            365;
        ASSERT_TRUE(close(got.theta, want.theta, thetaScale))
            << Describe(c) << " theta " << got.theta << " vs " << want.theta;
    }
    const char* names[] = {"delta", "gamma", "vega", "rho", "theta"};
    for (int i = 0; i < 5; ++i)
        ::testing::Test::RecordProperty(name + "_worst_" + names[i] + "_units", std::to_string(worst[i]));
}

TEST(ExactGreeks, AgreeWithTheClosedFormAcrossTheRegimes)
{
    std::vector<PricedCase> cases = RegimeTable();
    ExpectGreeksWithinBounds(cases, "table");
    ExpectGreeksWithinBounds(RandomCases(5000, 99), "random");
}

// Options on either side of where the greeks change from the scaled tails
// of one exponential to the closed form term by term: E + |x|/2 = 600
// (here x = 0 and s/2 = sqrt(1200), or x = +-40 and E rising past 580),
// and S e^(-qT) or K e^(-rT) = 2^(+-120).
std::vector<PricedCase> RegionEdges()
{
    std::vector<PricedCase> cases;
    for (const double relative : {-1e-3, -1e-9, 0.0, 1e-9, 1e-3})
        for (const bool put : {false, true}) {
            // s = sigma sqrt(T) with T = 1: E = s^2/8 at x = 0.
            const double sigma = 2 * std::sqrt(1200.0) * (1 + relative);
            cases.push_back({OptionAt(0.0, 365.0, 0.0, 0.0, put), 100 * sigma});
            // x = 40: E = 800/s^2 + s^2/8, 580 at the larger root s^2 = 4 (580 + sqrt(580^2 - 400)).
            const double s = std::sqrt(4 * (580 + std::sqrt(580.0 * 580 - 400))) * (1 + relative);
            cases.push_back({OptionAt(40.0, 365.0, 0.0, 0.0, put), 100 * s});
            cases.push_back({OptionAt(-40.0, 365.0, 0.0, 0.0, put), 100 * s});
            for (const double power : {-120.0, 120.0}) {
                const double spot = std::exp2(power) * (1 + relative);
                for (const double x : {-0.5, 0.0, 0.5}) {
                    cases.push_back({{spot * std::exp(-x), spot, 30.0, 0.0, 3.0, put, 0.0}, 25.0});
                    cases.push_back({{spot * std::exp(-x), spot, 365.0, 0.0, 3.0, put, 8.0}, 25.0});
                }
            }
        }
    return cases;
}

TEST(ExactGreeks, AgreeWithTheClosedFormOnBothSidesOfTheScaledTailsRegion)
{
    ExpectGreeksWithinBounds(RegionEdges(), "edges");
}

TEST(ExactGreeks, UndefinedWithoutTimeOrVolatility)
{
    const ImpliedVolatilityRequest call{90.0, 100.0, 0.0, 0.0, 5.0, false, 0.0};
    EXPECT_TRUE(std::isnan(ExactGreeksOf(call, 20.0).delta));
    ImpliedVolatilityRequest later = call;
    later.days = 10;
    EXPECT_TRUE(std::isnan(ExactGreeksOf(later, 0.0).vega));
    EXPECT_TRUE(std::isnan(ExactGreeksOf(later, std::numeric_limits<double>::infinity()).theta));
}

TEST(ExactBatch, PricesAndGreeksAreTheScalarsToTheBit)
{
    // Random options, with the region's edges and the undefined ones mixed
    // in, so that blocks hold lanes of every kind side by side.
    std::vector<PricedCase> cases = RandomCases(3000, 5);
    const std::vector<PricedCase> edges = RegionEdges();
    for (std::size_t i = 0; i < edges.size(); ++i)
        cases.insert(cases.begin() + static_cast<std::ptrdiff_t>(7 * i), edges[i]);
    const ImpliedVolatilityRequest expiring{90.0, 100.0, 0.0, 0.0, 5.0, false, 0.0};
    cases.insert(cases.begin() + 3, {expiring, 20.0});
    cases.insert(cases.begin() + 12, {{90.0, 100.0, 10.0, 0.0, 5.0, true, 0.0}, 0.0});
    cases.insert(cases.begin() + 13, {{1e300, 1e-300, 10.0, 0.0, 5.0, true, 0.0}, 30.0});
    std::vector<ImpliedVolatilityRequest> options;
    std::vector<double> vols;
    for (const PricedCase& c : cases) {
        options.push_back(c.option);
        vols.push_back(c.volatilityPercent);
    }
    std::vector<double> prices(options.size());
    std::vector<OptionGreeks> greeks(options.size());
    ExactPrices(options, vols, prices);
    ExactGreeks(options, vols, greeks);
    for (std::size_t i = 0; i < options.size(); ++i) {
        ASSERT_TRUE(SameBitsOrBothNaN(prices[i], ExactPrice(options[i], vols[i]))) << i;
        const OptionGreeks g = ExactGreeksOf(options[i], vols[i]);
        ASSERT_TRUE(SameBitsOrBothNaN(greeks[i].delta, g.delta) && SameBitsOrBothNaN(greeks[i].gamma, g.gamma) &&
                    SameBitsOrBothNaN(greeks[i].vega, g.vega) && SameBitsOrBothNaN(greeks[i].theta, g.theta) &&
                    SameBitsOrBothNaN(greeks[i].rho, g.rho))
            << i;
    }
}

// The terms of a block of options, lane by lane, against ExactTermsOf one
// option at a time: every field to the bit, with options that take the
// logarithm's other path (S/K overflowing or underflowing), undefined
// ones and NaNs among them.
TEST(ExactTerms, LanesAreTheTermsOfEachOptionToTheBit)
{
    std::vector<ImpliedVolatilityRequest> options;
    for (const PricedCase& c : RandomCases(2000, 17))
        options.push_back(c.option);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ImpliedVolatilityRequest odd[] = {
        {1e-300, 1e300, 30.0, 0.0, 5.0, false, 0.0}, {1e300, 1e-300, 30.0, 0.0, 5.0, true, 0.0},
        {90.0, 100.0, 0.0, 0.0, 5.0, false, 0.0},    {90.0, 100.0, nan, 0.0, 5.0, false, 0.0},
        {90.0, 100.0, 30.0, 0.0, nan, false, 1.0},   {90.0, 100.0, 1e308, 0.0, 1e308, false, -1e308},
    };
    for (std::size_t i = 0; i < std::size(odd); ++i)
        options.insert(options.begin() + static_cast<std::ptrdiff_t>(5 * i + 2), odd[i]);
    constexpr int kLanes = 8;
    for (std::size_t first = 0; first + kLanes <= options.size(); first += kLanes) {
        const ImpliedVolatilityRequest* block[kLanes];
        for (int i = 0; i < kLanes; ++i)
            block[i] = &options[first + static_cast<std::size_t>(i)];
        detail::ExactTermsLanes<kLanes> lanes;
        detail::ExactTermsOfLanes(block, lanes);
        for (int i = 0; i < kLanes; ++i) {
            const detail::ExactTerms one = detail::ExactTermsOf(*block[i]);
            const detail::ExactTerms got = lanes[i];
            ASSERT_TRUE(SameBitsOrBothNaN(got.x.high, one.x.high) && SameBitsOrBothNaN(got.x.low, one.x.low) &&
                        SameBitsOrBothNaN(got.scale, one.scale) && SameBitsOrBothNaN(got.t, one.t) &&
                        SameBitsOrBothNaN(got.sqrtT.high, one.sqrtT.high) &&
                        SameBitsOrBothNaN(got.sqrtT.low, one.sqrtT.low) && SameBitsOrBothNaN(got.r, one.r) &&
                        SameBitsOrBothNaN(got.q, one.q) && SameBitsOrBothNaN(got.spot, one.spot) &&
                        SameBitsOrBothNaN(got.strike, one.strike) && got.put == one.put)
                << "option " << first + static_cast<std::size_t>(i);
        }
    }
}

}  // namespace
}  // namespace tavrix::test
