// Fields read as numbers: only whole plain decimal text, read as the
// calculator reads it.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "chain/rows/whole_number.h"
#include "core/number_text.h"

namespace tavrix::chain {
namespace {

// A field holds a number only when all of it is one.
TEST(WholeFieldNumbers, accept_plain_decimal_text_and_nothing_around_it)
{
    struct Case {
        const char* text;
        bool number;
    };
    const Case cases[] = {
        {"17.54", true}, {"1e-5", true},   {"-0.5", true}, {"+3", true},     {".5", true},
        {"5.", true},    {"1E3", true},    {"2e+2", true}, {"007", true},    {"1e400", true},
        {"", false},     {"12abc", false}, {"1,5", false}, {"0x1A", false},  {"inf", false},
        {"nan", false},  {" 1", false},    {"1 ", false},  {"-", false},     {".", false},
        {"1e", false},   {"1e+", false},   {"--1", false}, {"1.2.3", false}, {"e5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadWholeNumber(c.text).has_value(), c.number) << '"' << c.text << '"';
}

// Whatever the digits and the exponent, a field reads as the same double as
// the calculator reads the same text.
TEST(WholeFieldNumbers, read_to_the_bit_as_the_calculator_reads_them)
{
    std::mt19937_64 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (pick(4) == 0)
            text += "-";
        const int digits = 1 + pick(i % 3 == 0 ? 25 : 9);
        const int point = pick(digits + 2) - 1;  // -1: no point
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + (d == 0 && pick(3) == 0 ? 0 : pick(10)));
        }
        if (pick(3) == 0) {
            text += 'e';
            text += std::to_string(pick(70) - 35);
        }
        const std::optional<double> got = ReadWholeNumber(text);
        const std::optional<double> want = ReadNumber(text);
        ASSERT_TRUE(got.has_value()) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*want)) << text;
    }
}

TEST(WholeFieldNumbers, past_the_range_of_a_double_read_as_infinity_or_zero)
{
    EXPECT_EQ(ReadWholeNumber("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ReadWholeNumber("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ReadWholeNumber("1e-400"), 0.0);
}

// Past the 399 characters the calculator looks at, every digit still
// counts: the value is the text's, rounded once.
TEST(WholeFieldNumbers, read_to_the_nearest_double_however_long)
{
    const std::string zeros(400, '0');
    struct Case {
        std::string text;
        double value;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"0." + zeros + "1e800", infinity},  // 1e399
        {"-0." + zeros + "1e800", -infinity},
        {"0." + zeros + "1e-10", 0.0},  // 1e-411
        {"-0." + zeros + "1e-10", -0.0},
        {"0." + zeros + "1e410", 1e9},
        {"0." + zeros + "1754e402", 17.54},
        {"1" + zeros + "e-400", 1.0},
        {"0.1" + zeros + zeros, 0.1},
        {std::string(400, '9'), infinity},
        // 2^53 + 1 lies halfway between two doubles and rounds to the even
        // one, 2^53; a 1 a thousand digits further on tips it up.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740993." + zeros + zeros + "1", 9007199254740994.0},
        {"0." + zeros + "3e78", 3e-323},  // 6 times the smallest subnormal
        // Half the smallest subnormal is 2.47032822920623272088…e-324: just
        // under it is zero, just over it the smallest.
        {"0." + zeros + "24703282292062327e77", 0.0},
        {"0." + zeros + "24703282292062328e77", 4.9406564584124654e-324},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = ReadWholeNumber(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(c.value))
            << c.text.substr(0, 20) << "…" << c.text.substr(c.text.size() - 20) << " read as " << *got;
    }
}

}  // namespace
}  // namespace tavrix::chain
