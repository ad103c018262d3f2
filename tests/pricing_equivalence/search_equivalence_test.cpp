// The search works out the volatility-free terms of a pricing once instead of
// at every step, and the next step's d1 and d2 ahead. That is only allowed
// because it changes no result by a single bit; these tests hold it to that
// over a million generated inputs, ties with a model price and degenerate
// inputs among them, and the pricing itself to the formula.

#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pricing/pricing.h"
#include "tests/support/reference_pricing.h"
#include "tests/support/reference_search.h"
#include "tests/support/same_bits.h"
#include "tests/support/search_inputs.h"

namespace {

using namespace tavrix::test;
using tavrix::OptionValues;

constexpr int kInputs = 1'000'000;

TEST(SearchEquivalence, every_result_matches_the_search_that_prices_each_step_from_scratch)
{
    InputGenerator inputs;
    int mismatches = 0, ties = 0, lowLimits = 0, highLimits = 0;
    std::string examples;
    for (int i = 0; i < kInputs; ++i) {
        const Input in = inputs.Next(i);
        int steps;
        const double want = SearchPricingEveryStep(in, ties, steps);
        const double got = Search(in);
        if (!SameBits(want, got) && ++mismatches <= 5) {
            std::ostringstream os;
            os.precision(17);
            os << "\n  " << Describe(in) << ": expected " << want << ", got " << got;
            examples += os.str();
        }
        lowLimits += want == tavrix::kSearchLowestResult;
        highLimits += want == tavrix::kSearchHighestResult;
    }
    EXPECT_EQ(0, mismatches) << examples;

    // The inputs reach what they are meant to reach: ties that raise the
    // lower bound, and both ends of the bracket.
    EXPECT_GT(ties, kInputs / 20);
    EXPECT_GT(lowLimits, kInputs / 50);
    EXPECT_GT(highLimits, kInputs / 50);
}

// Both forms of PriceOptions against the formula written out apart from the
// pricer's code (tests/support/reference_pricing.h): the terms worked out once
// and then priced must be, in every field, what the formula gives, on the
// generated inputs and at odd volatilities.
TEST(SearchEquivalence, pricing_from_volatility_free_terms_matches_the_formula_in_every_field)
{
    InputGenerator inputs;
    PricerExpAndLog functions;
    int mismatches = 0;
    std::string examples;
    for (int i = 0; i < kInputs; ++i) {
        const Input in = inputs.Next(i);
        // The first guess, a point of the bracket, or one of the odd inputs.
        const double inBracket = inputs.Uniform(tavrix::kSearchLowest, tavrix::kSearchHighest);
        const double volatilities[] = {tavrix::kSearchFirstGuess, inBracket, 0, -5, kInf, kNaN};
        const double volatility = volatilities[i % 6];

        const OptionValues want = ReferencePrice(functions, in.strike, in.spot, in.days, volatility, in.rate);
        OptionValues fromInputs, fromTerms;
        tavrix::PriceOptions(fromInputs, in.strike, in.spot, in.days, volatility, in.rate);
        tavrix::PriceOptions(fromTerms, tavrix::VolatilityFreeTermsOf(in.strike, in.spot, in.days, in.rate),
                             volatility);
        bool same = true;
        for (const OptionValues& got : {fromInputs, fromTerms})
            same = same && SameBitsOrBothNaN(want.d1, got.d1) && SameBitsOrBothNaN(want.d2, got.d2) &&
                   SameBitsOrBothNaN(want.call, got.call) && SameBitsOrBothNaN(want.put, got.put);
        if (!same && ++mismatches <= 5)
            examples += "\n  " + Describe(in) + " volatility " + std::to_string(volatility);
    }
    EXPECT_EQ(0, mismatches) << examples;
}

}  // namespace
