// The batch forms of the greeks and of the range status against their
// scalar forms, to the bit, on the generated inputs (the calculator's and
// those with a dividend yield), at the volatilities the search finds and at
// odd ones, and on batches of every awkward length.

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pricing/pricing.h"
#include "tests/support/same_bits.h"
#include "tests/support/search_inputs.h"

namespace {

using namespace tavrix::test;
using tavrix::ImpliedVolatilityRequest;
using tavrix::OptionGreeks;
using tavrix::RangeStatus;

constexpr int kInputs = 100'000;

// Requests from both generators, in runs that repeat an option with the
// other side and another price, as a chain has calls and puts side by side.
struct Requests {
    std::vector<ImpliedVolatilityRequest> requests;
    std::vector<tavrix::OptionTerms> terms;  // of the requests
    std::vector<double> volatilities;
};

const Requests& TheRequests()
{
    static const Requests all = [] {
        Requests r;
        InputGenerator calculator, withDividends{InputGenerator::WithDividends{}};
        for (int i = 0; i < kInputs; ++i) {
            const Input in = (i % 2 ? withDividends : calculator).Next(i / 2);
            ImpliedVolatilityRequest q = RequestOf(in);
            const double volatilities[] = {Search(in), calculator.Uniform(0, 500), 0, -1, kInf, kNaN, 1e-300};
            r.requests.push_back(q);
            r.volatilities.push_back(volatilities[i % 7]);
            if (i % 3 == 0) {
                q.put = !q.put;
                q.marketPrice *= 0.5;
                r.requests.push_back(q);
                r.volatilities.push_back(volatilities[0]);
            }
        }
        for (const ImpliedVolatilityRequest& q : r.requests)
            r.terms.push_back(tavrix::TermsOf(q));
        return r;
    }();
    return all;
}

bool SameGreeks(const OptionGreeks& a, const OptionGreeks& b)
{
    return SameBitsOrBothNaN(a.delta, b.delta) && SameBitsOrBothNaN(a.gamma, b.gamma) &&
           SameBitsOrBothNaN(a.vega, b.vega) && SameBitsOrBothNaN(a.theta, b.theta) && SameBitsOrBothNaN(a.rho, b.rho);
}

std::string Show(const ImpliedVolatilityRequest& q, double volatility)
{
    std::ostringstream os;
    os.precision(17);
    os << "\n  " << (q.put ? "put" : "call") << " strike " << q.strike << " spot " << q.spot << " days " << q.days
       << " rate " << q.ratePercent << " dividend " << q.dividendPercent << " volatility " << volatility;
    return os.str();
}

TEST(BatchGreeks, match_the_scalar_greeks_to_the_bit_in_batches_of_any_length)
{
    const Requests& r = TheRequests();
    std::vector<OptionGreeks> batch(r.requests.size());
    tavrix::Greeks(r.terms, r.volatilities, batch);
    int mismatches = 0;
    std::string examples;
    for (std::size_t i = 0; i < r.requests.size(); ++i)
        if (!SameGreeks(tavrix::GreeksOf(r.terms[i], r.volatilities[i]), batch[i]) && ++mismatches <= 5)
            examples += Show(r.requests[i], r.volatilities[i]);
    EXPECT_EQ(0, mismatches) << examples;

    // Short batches leave lanes empty; nothing may be written past the end.
    const OptionGreeks untouched{-1, -2, -3, -4, -5};
    for (std::size_t length = 0; length <= 70; ++length)
        for (std::size_t first : {0, 5, 1001}) {
            std::vector<OptionGreeks> out(length + 1, untouched);
            tavrix::Greeks(std::span(r.terms).subspan(first, length), std::span(r.volatilities).subspan(first),
                           std::span(out).first(length));
            for (std::size_t i = 0; i < length; ++i)
                EXPECT_TRUE(SameGreeks(batch[first + i], out[i])) << "length " << length << " from #" << first;
            EXPECT_TRUE(SameGreeks(untouched, out[length])) << "length " << length << " from #" << first;
        }
}

TEST(BatchStatuses, match_the_scalar_status_in_batches_of_any_length)
{
    const Requests& r = TheRequests();
    std::vector<RangeStatus> batch(r.requests.size());
    tavrix::RangeStatuses(r.requests, batch);
    int mismatches = 0, ok = 0, below = 0, above = 0;
    std::string examples;
    for (std::size_t i = 0; i < r.requests.size(); ++i) {
        ok += batch[i] == RangeStatus::ok;
        below += batch[i] == RangeStatus::belowRange;
        above += batch[i] == RangeStatus::aboveRange;
        if (tavrix::RangeStatusOf(r.requests[i]) != batch[i] && ++mismatches <= 5)
            examples += Show(r.requests[i], 0);
    }
    EXPECT_EQ(0, mismatches) << examples;
    // The inputs reach every status.
    EXPECT_GT(ok, kInputs / 10);
    EXPECT_GT(below, kInputs / 10);
    EXPECT_GT(above, kInputs / 20);

    for (std::size_t length = 0; length <= 20; ++length) {
        std::vector<RangeStatus> out(length + 1, static_cast<RangeStatus>(99));
        tavrix::RangeStatuses(std::span(r.requests).subspan(7, length), std::span(out).first(length));
        for (std::size_t i = 0; i < length; ++i)
            EXPECT_EQ(batch[7 + i], out[i]) << "length " << length;
        EXPECT_EQ(static_cast<RangeStatus>(99), out[length]);
    }
}

// The names that took a request for an option's terms still give, for
// one version, what their replacements give for the request's terms; and
// terms and a market price are the request they were split from.
TEST(OptionTerms, the_names_taking_requests_give_the_bits_of_those_taking_terms)
{
    const Requests& r = TheRequests();
    std::vector<OptionGreeks> fromRequests(r.requests.size()), fromTerms(r.requests.size());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    tavrix::Greeks(r.requests, r.volatilities, fromRequests);
#pragma GCC diagnostic pop
    tavrix::Greeks(r.terms, r.volatilities, fromTerms);
    int mismatches = 0;
    std::string examples;
    for (std::size_t i = 0; i < r.requests.size(); ++i) {
        const ImpliedVolatilityRequest& q = r.requests[i];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        const OptionGreeks one = tavrix::GreeksOf(q, r.volatilities[i]);
#pragma GCC diagnostic pop
        const ImpliedVolatilityRequest back = tavrix::RequestFor(r.terms[i], q.marketPrice);
        const bool same = SameGreeks(fromRequests[i], fromTerms[i]) && SameGreeks(one, fromTerms[i]) &&
                          SameBits(back.strike, q.strike) && SameBits(back.spot, q.spot) &&
                          SameBits(back.days, q.days) && SameBits(back.marketPrice, q.marketPrice) &&
                          SameBits(back.ratePercent, q.ratePercent) && back.put == q.put &&
                          SameBits(back.dividendPercent, q.dividendPercent);
        if (!same && ++mismatches <= 5)
            examples += Show(q, r.volatilities[i]);
    }
    EXPECT_EQ(0, mismatches) << examples;
}

// Prices and the search take terms too, and give the positional forms'
// doubles.
TEST(OptionTerms, price_and_search_as_the_forms_they_stand_for)
{
    const Requests& r = TheRequests();
    int mismatches = 0;
    std::string examples;
    for (std::size_t i = 0; i < r.requests.size(); i += 7) {
        const ImpliedVolatilityRequest& q = r.requests[i];
        const tavrix::OptionTerms& t = r.terms[i];
        const double volatility = r.volatilities[i];
        tavrix::OptionValues want;
        tavrix::PriceOptions(want, q.strike, q.spot, q.days, volatility, q.ratePercent, q.dividendPercent);
        const tavrix::OptionValues got = tavrix::PricesOf(t, volatility);
        const bool same = SameBitsOrBothNaN(got.call, want.call) && SameBitsOrBothNaN(got.put, want.put) &&
                          SameBitsOrBothNaN(got.d1, want.d1) && SameBitsOrBothNaN(got.d2, want.d2) &&
                          SameBitsOrBothNaN(tavrix::PriceOf(t, volatility), q.put ? want.put : want.call) &&
                          SameBits(tavrix::ImpliedVolatility(t, q.marketPrice), tavrix::ImpliedVolatility(q));
        if (!same && ++mismatches <= 5)
            examples += Show(q, volatility);
    }
    EXPECT_EQ(0, mismatches) << examples;
}

}  // namespace
