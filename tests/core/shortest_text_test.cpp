// The shortest text of a double and the two-decimal text, byte for byte
// against the standard library's conversions, on values aimed at the places
// a digit search goes wrong: binade ends, powers of ten, subnormals, the
// largest doubles, one- and seventeen-digit answers, decimals that sit on a
// rounding boundary, the switch between fixed and scientific notation.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/number_text.h"
#include "core/shortest_text.h"

namespace {

using tavrix::WriteFixedTwo;
using tavrix::WritePythonFloat;
using tavrix::WriteShortest;

std::string LibraryShortest(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Python's spelling as the standard library's shortest conversions give it.
std::string LibraryPython(double value)
{
    if (std::isnan(value))
        return "nan";
    char text[400];
    const double magnitude = std::fabs(value);
    if (std::isinf(value) || magnitude >= 1e16 || (magnitude < 1e-4 && magnitude != 0))
        return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr);
    std::string out(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
    if (out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

std::string LibraryFixedTwo(double value)
{
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr);
}

std::string OursShortest(double value)
{
    char text[tavrix::kShortestTextSize];
    return std::string(text, WriteShortest(text, value));
}

std::string OursPython(double value)
{
    char text[tavrix::kShortestTextSize];
    return std::string(text, WritePythonFloat(text, value));
}

double Bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }
std::uint64_t BitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

double Parse(std::string_view text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Adds value and its neighbours up to `reach` ulps either side, both signs.
void AddAround(std::vector<double>& values, double value, int reach)
{
    const std::uint64_t bits = BitsOf(std::fabs(value));
    for (int d = -reach; d <= reach; ++d) {
        const std::uint64_t b = bits + static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
        if (d < 0 && bits < static_cast<std::uint64_t>(-d))
            continue;
        const double v = Bits(b);
        if (!std::isfinite(v))
            continue;
        values.push_back(v);
        values.push_back(-v);
    }
}

// Checks every value, reporting the first few that differ.
void ExpectShortestAsLibrary(const std::vector<double>& values)
{
    int reported = 0;
    for (double v : values) {
        const std::string want = LibraryShortest(v);
        const std::string got = OursShortest(v);
        const std::string wantPython = LibraryPython(v);
        const std::string gotPython = OursPython(v);
        if ((want != got || wantPython != gotPython) && reported++ < 10) {
            ADD_FAILURE() << std::hexfloat << v << ": to_chars " << want << ", ours " << got << "; repr " << wantPython
                          << ", ours " << gotPython;
        }
    }
    EXPECT_EQ(0, reported) << "values that differ, of " << values.size();
}

TEST(Shortest, eight_digit_blocks_are_right_for_every_value_below_ten_to_the_eight)
{
    // The digits are counted up alongside, in a text of their own, so the
    // check needs no conversion that could share a fault.
    char want[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};
    char got[8];
    std::uint32_t wrong = 0;
    std::uint32_t firstWrong = 0;
    for (std::uint32_t v = 0; v < 100000000; ++v) {
        tavrix::detail::WriteEightDigits(got, v);
        if (std::memcmp(want, got, 8) != 0 && wrong++ == 0)
            firstWrong = v;
        for (int i = 7; i >= 0 && ++want[i] > '9'; --i)
            want[i] = '0';
    }
    EXPECT_EQ(0u, wrong) << "first at " << firstWrong;
}

TEST(Shortest, special_values_are_written_as_the_library_writes_them)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExpectShortestAsLibrary({0.0, -0.0, inf, -inf, nan, -nan, std::numeric_limits<double>::signaling_NaN()});
    EXPECT_EQ("-0.0", OursPython(-0.0));
    EXPECT_EQ("nan", OursPython(-nan));
    EXPECT_EQ("-inf", OursShortest(-inf));
}

TEST(Shortest, every_binade_end_and_its_neighbours)
{
    // 2^e for every exponent, where the gap below is half the gap above
    // (the narrow rounding interval), and the binade's last values.
    std::vector<double> values;
    for (int e = -1074; e <= 1023; ++e)
        AddAround(values, std::ldexp(1.0, e), 3);
    ExpectShortestAsLibrary(values);
}

TEST(Shortest, powers_of_ten_and_their_neighbours)
{
    std::vector<double> values;
    for (int e = -323; e <= 308; ++e) {
        const std::string text = "1e" + std::to_string(e);
        AddAround(values, Parse(text), 4);
    }
    ExpectShortestAsLibrary(values);
}

TEST(Shortest, subnormals_and_the_largest_doubles)
{
    std::vector<double> values;
    for (std::uint64_t b = 1; b <= 20000; ++b)
        values.push_back(Bits(b));
    const std::uint64_t smallestNormal = BitsOf(std::numeric_limits<double>::min());
    for (std::uint64_t b = smallestNormal - 5000; b < smallestNormal + 5000; ++b)
        values.push_back(Bits(b));
    const std::uint64_t largest = BitsOf(std::numeric_limits<double>::max());
    for (std::uint64_t b = largest - 10000; b <= largest; ++b)
        values.push_back(-Bits(b));
    std::mt19937_64 random(7);
    for (int i = 0; i < 50000; ++i)
        values.push_back(Bits(random() & ((std::uint64_t{1} << 52) - 1)));
    ExpectShortestAsLibrary(values);
}

TEST(Shortest, one_digit_and_seventeen_digit_answers)
{
    std::vector<double> values;
    // d * 10^e reads back as one digit; its neighbours need up to 17.
    for (int e = -324; e <= 308; ++e) {
        for (int d = 1; d <= 9; ++d) {
            const double v = Parse(std::to_string(d) + "e" + std::to_string(e));
            if (v != 0 && std::isfinite(v))
                AddAround(values, v, 2);
        }
    }
    // Random 17-digit decimals over the whole range.
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t digits = 10000000000000000u + random() % 90000000000000000u;
        const int e = static_cast<int>(random() % 630) - 324;
        const double v = Parse(std::to_string(digits) + "e" + std::to_string(e - 16));
        if (v != 0 && std::isfinite(v))
            values.push_back(v);
    }
    ExpectShortestAsLibrary(values);
}

TEST(Shortest, values_next_to_the_midpoints_between_neighbours)
{
    // A short decimal near the boundary of a rounding interval: the
    // doubles either side of the midpoint of two neighbours, written with
    // few digits, decide between a shorter text and the nearer one. Whole
    // numbers from 2^53 on have odd-integer midpoints, where the ends of the
    // interval count for an even significand and not for an odd one.
    std::vector<double> values;
    std::mt19937_64 random(13);
    for (int i = 0; i < 20000; ++i) {
        const double v = Bits(random() & 0x7fefffffffffffffu);
        const double next = std::nextafter(v, std::numeric_limits<double>::infinity());
        // The midpoint rounded to 1..16 digits, and the doubles around it.
        const long double mid = (static_cast<long double>(v) + next) / 2;
        for (int digits = 1; digits <= 16; digits += 3) {
            char text[64];
            const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(mid),
                                           std::chars_format::scientific, digits - 1);
            const double near = Parse(std::string_view(text, end.ptr - text));
            if (near != 0 && std::isfinite(near))
                AddAround(values, near, 1);
        }
    }
    for (double start : {9007199254740992.0, 18014398509481984.0, 1e16, 1e17, 1e18, 1e21, 1e22}) {
        for (int i = -2000; i <= 2000; ++i)
            values.push_back(Bits(BitsOf(start) + static_cast<std::uint64_t>(static_cast<std::int64_t>(i))));
    }
    ExpectShortestAsLibrary(values);
}

TEST(Shortest, the_switch_between_fixed_and_scientific)
{
    // Fixed wins while it is no longer: 10000 but 1e+05, 0.001 but 1e-04,
    // and 17 digits with up to five zeros before the point (where a whole
    // number from 2^53 on is written with its exact digits).
    std::vector<double> values;
    for (int e = -8; e <= 24; ++e) {
        for (std::uint64_t digits :
             {std::uint64_t{1}, std::uint64_t{12}, std::uint64_t{123}, std::uint64_t{1234567},
              std::uint64_t{123456789012345}, std::uint64_t{1234567890123456}, std::uint64_t{12345678901234567}}) {
            const double v = Parse(std::to_string(digits) + "e" + std::to_string(e));
            AddAround(values, v, 2);
        }
    }
    for (int e = 50; e <= 76; ++e) {
        for (int i = 0; i < 200; ++i)
            values.push_back(std::ldexp(static_cast<double>((std::uint64_t{1} << 52) + i * 977u), e - 52));
    }
    ExpectShortestAsLibrary(values);
    EXPECT_EQ("1e+05", OursShortest(1e5));
    EXPECT_EQ("10000", OursShortest(1e4));
    EXPECT_EQ("1e-04", OursShortest(1e-4));
    EXPECT_EQ("0.001", OursShortest(1e-3));
    EXPECT_EQ("1180591620717411303424", OursShortest(std::ldexp(1.0, 70)));
    EXPECT_EQ("1.1805916207174113e+21", OursPython(std::ldexp(1.0, 70)));
    EXPECT_EQ("0.0001", OursPython(1e-4));
    EXPECT_EQ("1e-05", OursPython(1e-5));
    EXPECT_EQ("1e+16", OursPython(1e16));
    EXPECT_EQ("9999999999999998.0", OursPython(9999999999999998.0));
}

TEST(Shortest, exact_powers_of_ten_are_decided_without_the_library)
{
    // 10^e up to 10^22 is a double whose scaled bounds are integers: the
    // product alone leaves them undecided, the integer check settles them.
    for (int e = 0; e <= 22; ++e) {
        const double v = Parse("1e" + std::to_string(e));
        const std::optional<tavrix::ShortestDecimal> d = tavrix::FindShortestDecimal(v);
        ASSERT_TRUE(d.has_value()) << "1e" << e;
        EXPECT_EQ(1u, d->digits) << "1e" << e;
        EXPECT_EQ(e, d->exponent) << "1e" << e;
    }
    EXPECT_FALSE(tavrix::FindShortestDecimal(0.0).has_value());
    EXPECT_FALSE(tavrix::FindShortestDecimal(-1.0).has_value());
}

TEST(Shortest, random_bit_patterns)
{
    std::vector<double> values;
    std::mt19937_64 random(17);
    for (int i = 0; i < 300000; ++i)
        values.push_back(Bits(random()));
    ExpectShortestAsLibrary(values);
}

TEST(Shortest, values_the_chain_writes)
{
    // Volatilities in percent and greeks: a few units to a few hundred,
    // and small sensitivities.
    std::vector<double> values;
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> percent(0.0, 500.0);
    std::uniform_real_distribution<double> power(-12.0, 4.0);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(percent(random));
        values.push_back(std::pow(10.0, power(random)) * (i % 2 == 0 ? 1 : -1));
    }
    ExpectShortestAsLibrary(values);
}

void ExpectFixedTwoAsLibrary(const std::vector<double>& values)
{
    int reported = 0;
    for (double v : values) {
        char text[tavrix::kFixedTwoSize];
        const char* end = WriteFixedTwo(text, v);
        const bool inRange = std::isfinite(v) && std::fabs(v) < 4503599627370496.0;
        if (!inRange) {
            if (end != nullptr && reported++ < 10)
                ADD_FAILURE() << std::hexfloat << v << " is out of range but was written";
            continue;
        }
        const std::string want = LibraryFixedTwo(v);
        const std::string got = end == nullptr ? "(nothing)" : std::string(static_cast<const char*>(text), end);
        if (want != got && reported++ < 10)
            ADD_FAILURE() << std::hexfloat << v << ": to_chars " << want << ", ours " << got;
    }
    EXPECT_EQ(0, reported) << "values that differ, of " << values.size();
}

TEST(FixedTwo, ties_and_their_neighbours_round_as_the_library_does)
{
    // x.xx5 is a tie only when the double is exactly it (n/8 + whole
    // numbers); otherwise the exact binary value decides, just above or
    // just below the decimal.
    std::vector<double> values;
    for (int whole = 0; whole < 2000; whole += 7) {
        for (int eighth = 0; eighth < 8; ++eighth)
            AddAround(values, whole + eighth / 8.0, 2);
        for (int thousandth = 5; thousandth < 1000; thousandth += 10) {
            const double v = Parse(std::to_string(whole) + "." + std::to_string(1000 + thousandth).substr(1));
            AddAround(values, v, 2);
        }
    }
    ExpectFixedTwoAsLibrary(values);
    char text[tavrix::kFixedTwoSize];
    EXPECT_EQ("0.12", std::string(text, WriteFixedTwo(text, 0.125)));
    EXPECT_EQ("0.38", std::string(text, WriteFixedTwo(text, 0.375)));
    EXPECT_EQ("-0.00", std::string(text, WriteFixedTwo(text, -0.001)));
}

TEST(FixedTwo, every_binade_tiny_values_and_the_range_end)
{
    std::vector<double> values{0.0,
                               -0.0,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               0.004999999999999999,
                               0.005,
                               0.0050000000000000001,
                               4503599627370495.5,
                               4503599627370496.0,
                               1e300};
    for (int e = -1074; e <= 60; ++e)
        AddAround(values, std::ldexp(1.0, e), 3);
    for (std::uint64_t b = 1; b < 2000; ++b)
        values.push_back(Bits(b));
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> percent(0.0, 1000.0);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(percent(random));
        values.push_back(-Bits(random() & 0x432fffffffffffffu));
    }
    ExpectFixedTwoAsLibrary(values);
}

TEST(Percent, large_and_non_finite_values_keep_their_text)
{
    EXPECT_EQ("4503599627370496.00%", tavrix::WritePercent(4503599627370496.0));
    EXPECT_EQ(LibraryFixedTwo(-1e300) + "%", tavrix::WritePercent(-1e300));
    EXPECT_EQ("inf%", tavrix::WritePercent(std::numeric_limits<double>::infinity()));
    EXPECT_EQ("39.98%", tavrix::WritePercent(39.98));
    std::string out = "x";
    tavrix::AppendPercent(out, 108.2449);
    EXPECT_EQ("x108.24%", out);
}

}  // namespace
