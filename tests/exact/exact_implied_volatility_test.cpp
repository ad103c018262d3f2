// The exact implied volatility against a 320-bit inversion of the 320-bit
// price, on the regimes' table and a random sweep: within
// 8 (1 + |price / (sigma vega)|) u sigma + 4 u sigma wherever the price is
// more than 64 ulps inside its bounds, the right status outside them, the
// documented values at them; the round trip; the batch to the bit.

#include "pricing/exact_implied_volatility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "pricing/exact_black_scholes.h"
#include "pricing/greeks.h"
#include "tests/exact/exact_cases.h"
#include "tests/exact/inverse_check.h"
#include "tests/exact/mpfr_black_scholes.h"
#include "tests/support/same_bits.h"

namespace tavrix::test {
namespace {

constexpr double kU = 0x1p-53;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Tally {
    int ok = 0, edge = 0, outside = 0;
    double worst = 0;
};

// The sanitizer build, many times slower, checks every kDivisor-th case:
// its point is the memory the inverse touches, which every case shows; the
// full build checks them all, and how many lie inside the bounds.
constexpr std::size_t kDivisor = TAVRIX_SWEEP_DIVISOR;

Tally CheckCases(const std::vector<PricedCase>& cases)
{
    Tally tally;
    for (std::size_t i = 0; i < cases.size(); i += kDivisor) {
        const PricedCase& c = cases[i];
        const InverseCheck check = CheckInverse(c);
        EXPECT_TRUE(check.passed) << check.failure;
        tally.ok += check.region == Region::inside;
        tally.edge += check.region == Region::edge;
        tally.outside += check.region == Region::outside;
        tally.worst = std::fmax(tally.worst, check.units);
    }
    return tally;
}

// One group of the table's rows per log-moneyness, so that the groups run
// side by side.
class ExactImpliedVolatilityTable : public ::testing::TestWithParam<double> {};

TEST_P(ExactImpliedVolatilityTable, WithinTheBound)
{
    const Tally tally = CheckCases(RegimeRows(GetParam()));
    // The rows must exercise the inverse, not only its edges (in the full
    // run: a sixteenth of a group may hold only its edges).
    if (kDivisor == 1) {
        EXPECT_GT(tally.ok, 40);
    }
    ::testing::Test::RecordProperty("worst_bound_fraction", std::to_string(tally.worst));
    ::testing::Test::RecordProperty("ok_edge_outside", std::to_string(tally.ok) + " " + std::to_string(tally.edge) +
                                                           " " + std::to_string(tally.outside));
}

INSTANTIATE_TEST_SUITE_P(LogMoneyness, ExactImpliedVolatilityTable, ::testing::ValuesIn(kTableMoneyness));

TEST(ExactImpliedVolatility, WithinTheBoundOnARandomSweep)
{
    const Tally tally = CheckCases(RandomCases(1000, 31));
    if (kDivisor == 1) {
        EXPECT_GT(tally.ok, 300);
    }
    ::testing::Test::RecordProperty("worst_bound_fraction", std::to_string(tally.worst));
}

// The search from starts far from the root, on either side, to the
// estimate's own and beyond its reach: the bracket, Newton's steps and the
// bisection behind the quartic step, which the estimate leaves unused on
// the cases above, must end within the same bound.
TEST(ExactImpliedVolatility, WithinTheBoundFromFarStarts)
{
    int checked = 0;
    for (std::size_t i = 0; i < 200; i += kDivisor) {
        const PricedCase c = RandomCases(200, 53)[i];
        ImpliedVolatilityRequest request = c.option;
        request.marketPrice = OracleValuesAtSigma(BigOption(request), Big(c.volatilityPercent) / Big(100.0)).price.d();
        // Only the cases the estimate solves, well inside the bounds.
        if (CheckInverse(c).region != Region::inside)
            continue;
        for (const double factor : {1e-9, 1e-3, 0.3, 0.999, 1.0001, 3.0, 1e3, 1e9}) {
            const ExactVolatility v = detail::ExactImpliedVolatilityFrom(request, factor);
            ASSERT_EQ(v.status, RangeStatus::ok) << Describe(request) << " from " << factor;
            EXPECT_LE(InUnitsOfTheBound(request, v.volatilityPercent, v.volatilityPercent / 100), 1.0)
                << Describe(request) << " from " << factor << " times the estimate";
            ++checked;
        }
    }
    if (kDivisor == 1) {
        EXPECT_GT(checked, 400);
    }
}

TEST(ExactImpliedVolatility, ValuesAtAndBeyondTheBounds)
{
    for (const bool put : {false, true}) {
        for (const double x : {-0.5, 0.0, 0.5}) {
            ImpliedVolatilityRequest r = OptionAt(x, 45, 3, 1, put);
            r.marketPrice = ExactPrice(r, 0.0);
            ExactVolatility v = ExactImpliedVolatility(r);
            EXPECT_EQ(v.status, RangeStatus::belowRange);
            if (r.marketPrice > 0) {
                EXPECT_EQ(v.volatilityPercent, 0.0) << Describe(r);
            }
            r.marketPrice = std::nextafter(ExactPrice(r, 0.0), -kInf);
            v = ExactImpliedVolatility(r);
            EXPECT_EQ(v.status, RangeStatus::belowRange);
            EXPECT_TRUE(std::isnan(v.volatilityPercent)) << Describe(r);

            r.marketPrice = ExactPrice(r, kInf);
            v = ExactImpliedVolatility(r);
            EXPECT_EQ(v.status, RangeStatus::aboveRange);
            EXPECT_EQ(v.volatilityPercent, kInf) << Describe(r);
            r.marketPrice = std::nextafter(r.marketPrice, kInf);
            v = ExactImpliedVolatility(r);
            EXPECT_EQ(v.status, RangeStatus::aboveRange);
            EXPECT_TRUE(std::isnan(v.volatilityPercent));
        }
    }
}

TEST(ExactImpliedVolatility, OneUlpInsideEitherBound)
{
    for (const double x : {-3.0, -0.2, 0.0, 0.2, 3.0}) {
        for (const double days : {kMinute, 30.0, 3650.0}) {
            ImpliedVolatilityRequest r = OptionAt(x, days, 4, 0, false);
            for (const bool high : {false, true}) {
                const double bound = ExactPrice(r, high ? kInf : 0.0);
                r.marketPrice = std::nextafter(bound, high ? -kInf : kInf);
                const ExactVolatility v = ExactImpliedVolatility(r);
                if (v.status == RangeStatus::ok) {
                    EXPECT_LE(InUnitsOfTheBound(r, v.volatilityPercent, v.volatilityPercent / 100), 1.0) << Describe(r);
                } else {
                    EXPECT_EQ(v.status, high ? RangeStatus::aboveRange : RangeStatus::belowRange) << Describe(r);
                }
            }
        }
    }
}

TEST(ExactImpliedVolatility, BadInputGetsAStatusAndNaN)
{
    const ImpliedVolatilityRequest good{100.0, 100.0, 30.0, 3.0, 5.0, false, 0.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<ImpliedVolatilityRequest> bad(8, good);
    bad[0].marketPrice = nan;
    bad[1].spot = 0;
    bad[2].strike = -1;
    bad[3].days = 0;
    bad[4].days = kInf;
    bad[5].ratePercent = nan;
    bad[6].dividendPercent = kInf;
    bad[7].spot = kInf;
    for (const ImpliedVolatilityRequest& r : bad) {
        const ExactVolatility v = ExactImpliedVolatility(r);
        EXPECT_EQ(v.status, RangeStatus::aboveRange) << Describe(r);
        EXPECT_TRUE(std::isnan(v.volatilityPercent)) << Describe(r);
    }
    EXPECT_EQ(ExactImpliedVolatility(good).status, RangeStatus::ok);
}

TEST(ExactImpliedVolatility, RoundTripOnAGrid)
{
    // price -> volatility -> price: the price comes back within what the
    // volatility's bound allows, 12 u sigma vega + 16 u price.
    for (const double x : {-2.0, -0.3, -0.01, 0.0, 0.01, 0.3, 2.0})
        for (const double days : {kMinute, 1.0, 91.0, 730.0, 36500.0})
            for (const double vol : {0.05, 3.0, 25.0, 120.0, 900.0})
                for (const bool put : {false, true}) {
                    ImpliedVolatilityRequest r = OptionAt(x, days, -1, 2, put);
                    r.marketPrice = ExactPrice(r, vol);
                    const ExactVolatility v = ExactImpliedVolatility(r);
                    if (v.status != RangeStatus::ok)
                        continue;
                    const double again = ExactPrice(r, v.volatilityPercent);
                    const double vega = ExactGreeksOf(r, vol).vega * 100;
                    EXPECT_LE(std::fabs(again - r.marketPrice), 12 * kU * (vol / 100) * vega + 16 * kU * r.marketPrice)
                        << Describe(r) << " vol " << vol << " -> " << v.volatilityPercent;
                }
}

TEST(ExactImpliedVolatility, BatchIsTheScalarToTheBit)
{
    std::vector<ImpliedVolatilityRequest> requests;
    for (const PricedCase& c : RandomCases(4000, 17)) {
        ImpliedVolatilityRequest r = c.option;
        r.marketPrice = ExactPrice(r, c.volatilityPercent);
        requests.push_back(r);
    }
    requests.push_back({100.0, 100.0, 30.0, -1.0, 5.0, false, 0.0});
    requests.push_back({100.0, 100.0, 30.0, 1e9, 5.0, true, 0.0});
    std::vector<double> results(requests.size());
    std::vector<RangeStatus> statuses(requests.size());
    ExactImpliedVolatilities(requests, results, statuses);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const ExactVolatility v = ExactImpliedVolatility(requests[i]);
        ASSERT_TRUE(SameBitsOrBothNaN(results[i], v.volatilityPercent)) << i;
        ASSERT_EQ(statuses[i], v.status) << i;
    }
}

}  // namespace
}  // namespace tavrix::test
