// The bounded sweep: random arguments against MPFR, bit for bit. Each range
// is its own test so that they run in parallel. The normal build tries
// 4,000,000 arguments per range (1,000,000 for log next to 1; 21 million in
// all); the sanitizer build a sixteenth of that.

#include <gtest/gtest.h>

#include "tests/elementary/sweep.h"

namespace {

using tavrix::test::kSweepRanges;
using tavrix::test::SweepRange;

constexpr std::uint64_t kArgumentsPerRange = 4'000'000 / TAVRIX_SWEEP_DIVISOR;

class Sweep : public testing::TestWithParam<SweepRange> {};

TEST_P(Sweep, every_result_is_the_correctly_rounded_one)
{
    const auto count = static_cast<std::uint64_t>(GetParam().share * kArgumentsPerRange);
    const tavrix::test::SweepResult result = tavrix::test::Sweep(GetParam(), 20240601, count);
    EXPECT_EQ(result.count, count);
    EXPECT_EQ(result.mismatches, 0u) << "first: " << result.firstMismatch;
}

INSTANTIATE_TEST_SUITE_P(Ranges, Sweep, testing::ValuesIn(kSweepRanges),
                         [](const testing::TestParamInfo<SweepRange>& info) { return info.param.name; });

}  // namespace
