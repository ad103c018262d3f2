// The search works out the volatility-free terms of a pricing once instead of
// at every step, and the next step's d1 and d2 ahead. That is only allowed
// because it changes no result by a single bit; these tests hold it to that
// over a million generated inputs (a sixteenth as many in the sanitizer
// build), ties with a model price and degenerate inputs among them, and more
// with a dividend yield; the pricing itself to the formula; and a zero
// dividend to changing nothing at all.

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

constexpr int kInputs = 1'000'000 / TAVRIX_SWEEP_DIVISOR;
constexpr int kInputsWithDividends = 250'000 / TAVRIX_SWEEP_DIVISOR;

struct InputSet {
    const char* name;
    InputGenerator (*generator)();
    int count;
};

const InputSet kInputSets[] = {
    {"calculator", [] { return InputGenerator(); }, kInputs},
    {"with_dividends", [] { return InputGenerator(InputGenerator::WithDividends{}); }, kInputsWithDividends},
};

std::string Show(const Input& in, double want, double got)
{
    std::ostringstream os;
    os.precision(17);
    os << "\n  " << Describe(in) << ": expected " << want << ", got " << got;
    return os.str();
}

bool SameFields(const OptionValues& a, const OptionValues& b)
{
    return SameBitsOrBothNaN(a.d1, b.d1) && SameBitsOrBothNaN(a.d2, b.d2) && SameBitsOrBothNaN(a.call, b.call) &&
           SameBitsOrBothNaN(a.put, b.put);
}

class SearchEquivalence : public testing::TestWithParam<InputSet> {};

TEST_P(SearchEquivalence, every_result_matches_the_search_that_prices_each_step_from_scratch)
{
    InputGenerator inputs = GetParam().generator();
    const int count = GetParam().count;
    int mismatches = 0, ties = 0, lowLimits = 0, highLimits = 0;
    std::string examples;
    for (int i = 0; i < count; ++i) {
        const Input in = inputs.Next(i);
        int steps;
        const double want = SearchPricingEveryStep(in, ties, steps);
        const double got = Search(in);
        if (!SameBits(want, got) && ++mismatches <= 5)
            examples += Show(in, want, got);
        lowLimits += want == tavrix::kSearchLowestResult;
        highLimits += want == tavrix::kSearchHighestResult;
    }
    EXPECT_EQ(0, mismatches) << examples;

    // The inputs reach what they are meant to reach: ties that raise the
    // lower bound, and both ends of the bracket.
    EXPECT_GT(ties, count / 20);
    EXPECT_GT(lowLimits, count / 50);
    EXPECT_GT(highLimits, count / 50);
}

// Both forms of PriceOptions against the formula written out apart from the
// pricer's code (tests/support/reference_pricing.h): the terms worked out once
// and then priced must be, in every field, what the formula gives, on the
// generated inputs and at odd volatilities.
TEST_P(SearchEquivalence, pricing_from_volatility_free_terms_matches_the_formula_in_every_field)
{
    InputGenerator inputs = GetParam().generator();
    PricerExpAndLog functions;
    int mismatches = 0;
    std::string examples;
    for (int i = 0; i < GetParam().count; ++i) {
        const Input in = inputs.Next(i);
        // The first guess, a point of the bracket, or one of the odd inputs.
        const double inBracket = inputs.Uniform(tavrix::kSearchLowest, tavrix::kSearchHighest);
        const double volatilities[] = {tavrix::kSearchFirstGuess, inBracket, 0, -5, kInf, kNaN};
        const double volatility = volatilities[i % 6];

        const OptionValues want =
            ReferencePrice(functions, in.strike, in.spot, in.days, volatility, in.rate, in.dividend);
        OptionValues fromInputs, fromTerms;
        tavrix::PriceOptions(fromInputs, in.strike, in.spot, in.days, volatility, in.rate, in.dividend);
        tavrix::PriceOptions(
            fromTerms, tavrix::VolatilityFreeTermsOf(in.strike, in.spot, in.days, in.rate, in.dividend), volatility);
        if (!(SameFields(want, fromInputs) && SameFields(want, fromTerms)) && ++mismatches <= 5)
            examples += "\n  " + Describe(in) + " volatility " + std::to_string(volatility);
    }
    EXPECT_EQ(0, mismatches) << examples;
}

INSTANTIATE_TEST_SUITE_P(Inputs, SearchEquivalence, testing::ValuesIn(kInputSets),
                         [](const testing::TestParamInfo<InputSet>& info) { return std::string(info.param.name); });

// A dividend of 0 or -0 leaves every result of the calculator's inputs as it
// is without one, degenerate ones included (infinite, NaN and negative days,
// where e^(0 t) would be NaN): the prices in every field against the formula
// without a dividend, and the search against the calculator's.
TEST(ZeroDividend, changes_no_price_and_no_search_result_by_a_bit)
{
    InputGenerator inputs;
    PricerExpAndLog functions;
    int mismatches = 0;
    std::string examples;
    for (int i = 0; i < kInputs; ++i) {
        const Input in = inputs.Next(i);
        const double volatility = i % 2 ? tavrix::kSearchFirstGuess : inputs.Uniform(0, tavrix::kSearchHighest);
        const OptionValues want = ReferencePrice(functions, in.strike, in.spot, in.days, volatility, in.rate);
        const double wantVolatility = Search(in);
        for (double zero : {0.0, -0.0}) {
            OptionValues fromInputs, fromTerms;
            tavrix::PriceOptions(fromInputs, in.strike, in.spot, in.days, volatility, in.rate, zero);
            tavrix::PriceOptions(fromTerms, tavrix::VolatilityFreeTermsOf(in.strike, in.spot, in.days, in.rate, zero),
                                 volatility);
            Input withZero = in;
            withZero.dividend = zero;
            const double got = tavrix::ImpliedVolatility(RequestOf(withZero));
            if (!(SameFields(want, fromInputs) && SameFields(want, fromTerms) && SameBits(wantVolatility, got)) &&
                ++mismatches <= 5)
                examples += Show(withZero, wantVolatility, got);
        }
    }
    EXPECT_EQ(0, mismatches) << examples;
}

}  // namespace
