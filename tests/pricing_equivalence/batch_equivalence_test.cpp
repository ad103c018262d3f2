// The batch search runs many searches side by side in vector lanes. It may
// only do so because every result is, to the bit, what the scalar search
// returns for the same request; these tests hold each of its variants to
// that on generated inputs, the calculator's and others with a dividend
// yield, and on batches of every awkward length.

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "pricing/batch_variants.h"
#include "pricing/pricing.h"
#include "tests/support/reference_search.h"
#include "tests/support/same_bits.h"
#include "tests/support/search_inputs.h"

namespace {

using namespace tavrix::test;
using tavrix::ImpliedVolatilityRequest;

constexpr int kInputs = 200'000;
constexpr int kLanes = 16;  // the largest group of searches any variant runs in lockstep

using BatchFunction = void (*)(std::span<const ImpliedVolatilityRequest>, std::span<double>);

struct Variant {
    const char* name;
    BatchFunction solve;
    bool (*available)();
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

bool Always() { return true; }

const Variant kVariants[] = {
    {"dispatched", tavrix::ImpliedVolatilities, Always},
    {"portable", tavrix::detail::ImpliedVolatilitiesPortable, Always},
#if TAVRIX_BATCH_AVX2
    {"avx2", tavrix::detail::ImpliedVolatilitiesAvx2, tavrix::detail::HasAvx2},
#endif
};

enum class Inputs { calculator, withDividends };

const char* NameOf(Inputs inputs) { return inputs == Inputs::calculator ? "calculator" : "with_dividends"; }

// The generated requests, with what the scalar search gives for each.
struct Expected {
    std::vector<Input> inputs;
    std::vector<ImpliedVolatilityRequest> requests;
    std::vector<double> results;
};

Expected Generate(InputGenerator generator)
{
    Expected e;
    for (int i = 0; i < kInputs; ++i) {
        const Input in = generator.Next(i);
        e.inputs.push_back(in);
        e.requests.push_back(RequestOf(in));
        e.results.push_back(Search(in));
    }
    return e;
}

const Expected& TheInputs(Inputs inputs)
{
    static const Expected calculator = Generate(InputGenerator());
    static const Expected withDividends = Generate(InputGenerator(InputGenerator::WithDividends{}));
    return inputs == Inputs::calculator ? calculator : withDividends;
}

// Compares results[i] with the scalar result of request first + i.
int CountMismatches(const Expected& e, const std::vector<double>& results, std::size_t first, std::size_t count,
                    std::string& examples)
{
    int mismatches = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (SameBits(e.results[first + i], results[i]) || ++mismatches > 5)
            continue;
        std::ostringstream os;
        os.precision(17);
        os << "\n  #" << first + i << " " << Describe(e.inputs[first + i]) << ": expected " << e.results[first + i]
           << ", got " << results[i];
        examples += os.str();
    }
    return mismatches;
}

class BatchSearch : public testing::TestWithParam<std::tuple<Variant, Inputs>> {
protected:
    void SetUp() override
    {
        if (!variant().available())
            GTEST_SKIP() << "this processor cannot run the " << variant().name << " variant";
    }
    const Variant& variant() const { return std::get<0>(GetParam()); }
    const Expected& expected() const { return TheInputs(std::get<1>(GetParam())); }
};

TEST_P(BatchSearch, every_result_matches_the_scalar_search_to_the_bit)
{
    const Expected& e = expected();
    std::vector<double> results(e.requests.size(), -1);
    variant().solve(e.requests, results);
    std::string examples;
    EXPECT_EQ(0, CountMismatches(e, results, 0, results.size(), examples)) << examples;
}

// Short batches and the tails of long ones leave lanes empty; whatever fills
// them must neither change a result nor be written past the batch's end.
TEST_P(BatchSearch, batches_of_any_length_and_offset_give_the_same_results_and_write_nothing_beyond)
{
    const Expected& e = expected();
    constexpr double kUntouched = -12345;
    int mismatches = 0;
    std::string examples;
    for (std::size_t length = 0; length <= 3 * kLanes + 1; ++length)
        for (std::size_t first : {0, 1, 3, 7, 100, 1001}) {
            std::vector<double> results(length + 2, kUntouched);
            variant().solve(std::span(e.requests).subspan(first, length), std::span(results).first(length));
            mismatches += CountMismatches(e, results, first, length, examples);
            EXPECT_EQ(kUntouched, results[length]) << "length " << length << " from #" << first;
            EXPECT_EQ(kUntouched, results[length + 1]) << "length " << length << " from #" << first;
        }
    // Longer than one block of work, not a multiple of anything.
    for (std::size_t length : {257, 1031, 4099}) {
        std::vector<double> results(length, kUntouched);
        variant().solve(std::span(e.requests).subspan(13, length), results);
        mismatches += CountMismatches(e, results, 13, length, examples);
    }
    EXPECT_EQ(0, mismatches) << examples;
}

INSTANTIATE_TEST_SUITE_P(Variants, BatchSearch,
                         testing::Combine(testing::ValuesIn(kVariants),
                                          testing::Values(Inputs::calculator, Inputs::withDividends)),
                         [](const testing::TestParamInfo<std::tuple<Variant, Inputs>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + NameOf(std::get<1>(info.param));
                         });

// The inputs reach what they are meant to reach: ties, both ends of the
// bracket, calls and puts, groups of consecutive requests in which some
// searches take 18 steps and others 20, and, in the second set, dividends.
class BatchSearchInputs : public testing::TestWithParam<Inputs> {};

TEST_P(BatchSearchInputs, cover_ties_both_limits_and_groups_of_mixed_length)
{
    const Expected& e = TheInputs(GetParam());
    int ties = 0, low = 0, high = 0, puts = 0, mixedGroups = 0, dividends = 0;
    std::vector<int> steps(e.inputs.size());
    for (std::size_t i = 0; i < e.inputs.size(); ++i) {
        const double result = SearchPricingEveryStep(e.inputs[i], ties, steps[i]);
        low += result == tavrix::kSearchLowestResult;
        high += result == tavrix::kSearchHighestResult;
        puts += e.requests[i].put;
        dividends += e.requests[i].dividendPercent > 0;
    }
    for (std::size_t first = 0; first + kLanes <= steps.size(); first += kLanes) {
        bool shorter = false, longer = false;
        for (std::size_t i = first; i < first + kLanes; ++i) {
            shorter |= steps[i] == tavrix::kSearchStepsDown;
            longer |= steps[i] == tavrix::kSearchStepsUp;
        }
        mixedGroups += shorter && longer;
    }
    EXPECT_GT(ties, kInputs / 20);
    EXPECT_GT(low, kInputs / 50);
    EXPECT_GT(high, kInputs / 50);
    EXPECT_GT(puts, kInputs / 3);
    EXPECT_LT(puts, kInputs - kInputs / 3);
    EXPECT_GT(mixedGroups, kInputs / kLanes / 2);
    if (GetParam() == Inputs::withDividends)
        EXPECT_GT(dividends, kInputs / 2);
    else
        EXPECT_EQ(0, dividends);
}

INSTANTIATE_TEST_SUITE_P(Sets, BatchSearchInputs, testing::Values(Inputs::calculator, Inputs::withDividends),
                         [](const testing::TestParamInfo<Inputs>& info) { return std::string(NameOf(info.param)); });

}  // namespace
