// The replayed search against the full bisection, to the bit, where a wrong
// certificate would show first: market prices at, and one or two ulps either
// side of, the model price at a midpoint the bisection visits (ties among
// them), at volatilities a hair either side of a midpoint, flat prices (deep
// out of or in the money, nothing, noise), the bracket's ends and beyond, and
// non-finite inputs; the batch search on the first two sets too. Plus the random cases of replay_cases.h, and a check
// that the replay does replay on ordinary options rather than fall back.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pricing/batch_implied_volatility.h"
#include "pricing/pricing.h"
#include "pricing/replayed_search.h"
#include "tests/pricing_equivalence/replay_cases.h"

namespace {

using tavrix::VolatilityFreeTerms;
using tavrix::detail::FullBisection;
using tavrix::detail::ReplayCount;
using tavrix::detail::ReplayedSearch;
using tavrix::detail::ReplayedSearchCounted;

constexpr int kOptions = 4000 / TAVRIX_SWEEP_DIVISOR + 1;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double Price(const VolatilityFreeTerms& o, double sigma, bool put)
{
    tavrix::OptionValues v;
    tavrix::PriceOptions(v, o, sigma);
    return put ? v.put : v.call;
}

double Ulps(double x, int n)
{
    for (; n > 0; --n)
        x = std::nextafter(x, kInf);
    for (; n < 0; ++n)
        x = std::nextafter(x, -kInf);
    return x;
}

std::string Show(const VolatilityFreeTerms& t, double price, bool put, double want, double got)
{
    std::ostringstream os;
    os.precision(17);
    os << (put ? "put" : "call") << " S " << t.discountedSpot << " K " << t.discountedStrike << " t " << t.t << " r "
       << t.r << " L " << t.logMoneyness << " price " << price << ": bisection " << want << ", replay " << got;
    return os.str();
}

// The batch search, which replays with roots and bands of its own, on the
// same inputs as the scalar comparisons of a test: gathered, then held to
// the full bisection at the end.
struct BatchCheck {
    std::vector<tavrix::ImpliedVolatilityRequest> requests;
    std::vector<double> wanted;
    void Add(const tavrix::ImpliedVolatilityRequest& q, double price)
    {
        requests.push_back(q);
        requests.back().marketPrice = price;
        wanted.push_back(FullBisection(
            tavrix::VolatilityFreeTermsOf(q.strike, q.spot, q.days, q.ratePercent, q.dividendPercent), price, q.put));
    }
    int Mismatches() const
    {
        std::vector<double> got(requests.size());
        tavrix::ImpliedVolatilities(requests, got);
        int n = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            n += std::bit_cast<std::uint64_t>(got[i]) != std::bit_cast<std::uint64_t>(wanted[i]);
        return n;
    }
};

// Compares the two searches on one input; returns whether they agree.
bool Agrees(const VolatilityFreeTerms& t, double price, bool put, std::string& first)
{
    const double want = FullBisection(t, price, put);
    const double got = ReplayedSearch(t, price, put);
    if (std::bit_cast<std::uint64_t>(want) == std::bit_cast<std::uint64_t>(got))
        return true;
    if (first.empty())
        first = Show(t, price, put, want, got);
    return false;
}

TEST(ReplayedSearch, equals_the_full_bisection_at_and_one_or_two_ulps_around_every_midpoint_price)
{
    tavrix::test::ReplayCaseGenerator cases(101);
    int mismatches = 0, ties = 0, compared = 0;
    std::string first;
    BatchCheck batch;
    for (int i = 0; i < kOptions; ++i) {
        const tavrix::test::ReplayCase c = cases.Next();
        for (int depth = 0; depth < tavrix::kSearchStepsUp; ++depth) {
            const double m = cases.Midpoint(depth);
            const double at = Price(c.terms, m, c.put);
            for (int ulps = -2; ulps <= 2; ++ulps) {
                const double price = Ulps(at, ulps);
                ++compared;
                mismatches += !Agrees(c.terms, price, c.put, first);
                batch.Add(c.request, price);
            }
            // A hair either side of the midpoint, in the volatility.
            for (double nudge : {-1e-9, -1e-12, 1e-12, 1e-9})
                mismatches += !Agrees(c.terms, Price(c.terms, m * (1 + nudge), c.put), c.put, first), ++compared;
            ties += FullBisection(c.terms, at, c.put) != FullBisection(c.terms, Ulps(at, -1), c.put);
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << compared << "; first: " << first;
    EXPECT_EQ(batch.Mismatches(), 0) << "in the batch search, of " << batch.requests.size();
    // The sweep does reach inputs where a single ulp changes the result.
    EXPECT_GT(ties, 0);
}

TEST(ReplayedSearch, equals_the_full_bisection_on_flat_prices_the_bracket_ends_and_beyond)
{
    tavrix::test::ReplayCaseGenerator cases(202);
    int mismatches = 0, compared = 0;
    std::string first;
    BatchCheck batch;
    for (int i = 0; i < kOptions; ++i) {
        const tavrix::test::ReplayCase c = cases.Next();
        const VolatilityFreeTerms& t = c.terms;
        const double parity = t.discountedSpot - t.discountedStrike;
        const double floor = c.put ? std::fmax(-parity, 0) : std::fmax(parity, 0);
        const double cap = c.put ? t.discountedStrike : t.discountedSpot;
        std::vector<double> prices = {0.0,
                                      5e-324,
                                      1e-300,
                                      1e-14,
                                      -1e-14,
                                      floor,
                                      Ulps(floor, 1),
                                      Ulps(floor, -1),
                                      floor * (1 + 1e-12),
                                      cap,
                                      Ulps(cap, -1),
                                      Ulps(cap, 1),
                                      cap * (1 - 1e-9)};
        for (double sigma : {tavrix::kSearchLowestResult, 0.001, 0.01, 0.5, 450.0, 499.999, 500.0,
                             tavrix::kSearchHighestResult, 600.0, 5000.0}) {
            const double p = Price(t, sigma, c.put);
            for (int ulps = -1; ulps <= 1; ++ulps)
                prices.push_back(Ulps(p, ulps));
        }
        for (double price : prices) {
            ++compared;
            mismatches += !Agrees(t, price, c.put, first);
            batch.Add(c.request, price);
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << compared << "; first: " << first;
    EXPECT_EQ(batch.Mismatches(), 0) << "in the batch search, of " << batch.requests.size();
}

TEST(ReplayedSearch, equals_the_full_bisection_on_non_finite_and_huge_inputs)
{
    const VolatilityFreeTerms ordinary = tavrix::VolatilityFreeTermsOf(100, 105, 90, 3);
    const double price = Price(ordinary, 30, false);
    std::vector<std::pair<VolatilityFreeTerms, double>> inputs;
    for (double market : {kNaN, kInf, -kInf, 1e300, -1.0, 1e-320})
        inputs.push_back({ordinary, market});
    const double odd[] = {kNaN, kInf, -kInf, 0.0, -0.0, 1e-300, 1e300, -5.0};
    for (double value : odd) {
        for (int field = 0; field < 6; ++field) {
            VolatilityFreeTerms t = ordinary;
            double* fields[] = {&t.discountedSpot, &t.t, &t.r, &t.sqrtT, &t.logMoneyness, &t.discountedStrike};
            *fields[field] = value;
            inputs.push_back({t, price});
        }
    }
    // From degenerate inputs of the calculator's own, through its terms.
    for (double days : {0.0, -1.0, 1e-300, 1e7, kInf, kNaN})
        inputs.push_back({tavrix::VolatilityFreeTermsOf(100, 105, days, 3), price});
    for (double rate : {-100.0, 1e6, kInf, kNaN})
        inputs.push_back({tavrix::VolatilityFreeTermsOf(100, 105, 90, rate), price});
    std::string first;
    int mismatches = 0;
    for (const auto& [t, market] : inputs)
        for (bool put : {false, true})
            mismatches += !Agrees(t, market, put, first);
    EXPECT_EQ(mismatches, 0) << "of " << 2 * inputs.size() << "; first: " << first;
}

TEST(ReplayedSearch, equals_the_full_bisection_on_random_options)
{
    tavrix::test::ReplayCaseGenerator cases(303);
    const int count = 400'000 / TAVRIX_SWEEP_DIVISOR;
    int mismatches = 0;
    std::string first;
    for (int i = 0; i < count; ++i) {
        const tavrix::test::ReplayCase c = cases.Next();
        mismatches += !Agrees(c.terms, c.marketPrice, c.put, first);
    }
    EXPECT_EQ(mismatches, 0) << "of " << count << "; first: " << first;
}

// A replay that fell back on everything would pass every test above.
TEST(ReplayedSearch, prices_far_fewer_steps_than_the_bisection_on_ordinary_options)
{
    ReplayCount count;
    for (double strike : {80.0, 95.0, 100.0, 105.0, 120.0}) {
        for (double sigma : {12.0, 25.0, 60.0, 150.0}) {
            for (bool put : {false, true}) {
                const VolatilityFreeTerms t = tavrix::VolatilityFreeTermsOf(strike, 100, 91, 2.5);
                const double price = Price(t, sigma, put);
                EXPECT_EQ(ReplayedSearchCounted(t, price, put, count), FullBisection(t, price, put));
            }
        }
    }
    EXPECT_EQ(count.fallbacks, 0);
    EXPECT_LT(count.pricings, 10 * count.results);
}

}  // namespace
