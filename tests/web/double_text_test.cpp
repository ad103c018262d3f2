// The browser build's floating-point <charconv> stand-ins against this
// machine's standard library, on the forms the program writes and reads:
// random bit patterns (every exponent, subnormals, infinities, NaNs),
// prices and volatilities, and the texts at the edges of reading.

#include "web/compat/double_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using tavrix::web::ReadDouble;
using tavrix::web::RoundedText;
using tavrix::web::ShortestText;

// Makes a string of the characters from first up to r.ptr. The converters write no terminating
// null, so r.ptr is the only mark of where the text ends. A failed conversion is reported here,
// but the comparison still goes on.
std::string Text(char* first, std::to_chars_result r)
{
    EXPECT_EQ(r.ec, std::errc{});
    return std::string(first, r.ptr);
}

// Every form the libraries ask for, for one value; the first difference.
std::string FirstDifference(double value)
{
    // Room for the longest fixed text without a precision: a value near 1e-308 needs over 300
    // zeros before its digits.
    char a[512];
    char b[512];
    // Gives an empty string when both texts agree, so an empty d below means that no form has
    // differed yet; the standard library's text is put first.
    auto differs = [&](const char* form, const std::string& expected, const std::string& got) {
        return expected == got ? std::string() : std::string(form) + ": " + expected + " vs " + got;
    };
    std::string d = differs("shortest", Text(a, std::to_chars(a, a + sizeof a, value)),
                            Text(b, ShortestText(b, b + sizeof b, value)));
    for (const auto format : {std::chars_format::scientific, std::chars_format::fixed}) {
        if (d.empty())
            d = differs("shortest scientific/fixed", Text(a, std::to_chars(a, a + sizeof a, value, format)),
                        Text(b, ShortestText(b, b + sizeof b, value, format)));
    }
    // The precision counts significant digits in general format but decimals in fixed: with 2,
    // 263.95 becomes 2.6e+02 in the one and 263.95 in the other.
    for (const int precision : {2, 15, 17}) {
        for (const auto format : {std::chars_format::general, std::chars_format::fixed}) {
            // A NaN compares false here, so it is still checked in fixed form, while the
            // infinities are skipped.
            if (format == std::chars_format::fixed && std::fabs(value) > 1e100)
                continue;  // more digits than the buffers hold; nothing asks for these
            if (d.empty())
                d = differs("precision", Text(a, std::to_chars(a, a + sizeof a, value, format, precision)),
                            Text(b, RoundedText(b, b + sizeof b, value, format, precision)));
        }
    }
    return d;
}

TEST(DoubleText, writes_what_the_standard_library_writes)
{
    // The fixed seed repeats the same bit patterns in every run, so a reported difference can be
    // reproduced.
    std::mt19937_64 random(20270115);
    std::uniform_real_distribution<double> prices(0, 1000);
    // Values at the edges: both zeros, the neighbours of 1e-4 where general format changes to
    // scientific, the smallest subnormal, the smallest normal and the largest finite double. 0.125
    // lies exactly halfway at two decimals, so the tie rule alone decides between 0.12 and 0.13.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e-5,
                                  1e-4,
                                  9.999999999999999e-5,
                                  1e15,
                                  1e16,
                                  1e21,
                                  1e22,
                                  0.1,
                                  0.3,
                                  263.95,
                                  39.985,
                                  0.125,
                                  2.5,
                                  -1.5,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  1.7976931348623157e308,
                                  123456789012345678.0,
                                  9007199254740993.0,
                                  HUGE_VAL,
                                  -HUGE_VAL,
                                  std::nan(""),
                                  -std::nan("")};
    // Any 64 bits form some double, so this spreads the values over all exponents rather than over
    // a range of magnitudes.
    for (int i = 0; i < 200000; ++i)
        values.push_back(std::bit_cast<double>(random()));
    for (int i = 0; i < 100000; ++i) {
        values.push_back(prices(random));
        // Rounded to whole cents, so the shortest text is brief, unlike that of the raw price
        // before it.
        values.push_back(std::round(prices(random) * 100) / 100);
        values.push_back(1e-5 * i);
    }
    int differ = 0;
    std::string first;
    for (const double value : values) {
        const std::string d = FirstDifference(value);
        // The count goes up only for a value that differs, since && skips the increment otherwise;
        // the first difference is kept for the message and the rest are only counted.
        if (!d.empty() && differ++ == 0)
            first = d;
    }
    EXPECT_EQ(differ, 0) << "first: " << first;
}

TEST(DoubleText, reads_what_the_standard_library_reads)
{
    // Besides plain numbers these cover partial matches (1e is read as 1, stopping before the e),
    // texts that from_chars refuses, such as a leading plus or space, and the limits of the range.
    // 2.4e-324 is below half the smallest subnormal and 2.5e-324 above it, so they round to
    // different sides.
    const std::vector<std::string> texts = {"263.95",
                                            "0.00001",
                                            "1e-5",
                                            "1E3",
                                            ".5",
                                            "5.",
                                            "-0",
                                            "1e400",
                                            "-1e400",
                                            "1e-400",
                                            "2.4e-324",
                                            "2.5e-324",
                                            "4.9e-324",
                                            "1e-320",
                                            "0e999999",
                                            "0x1A",
                                            "1e",
                                            "1e+",
                                            "+1",
                                            "inf",
                                            "-Infinity",
                                            "INF",
                                            "nan",
                                            "nan(123)",
                                            "NaN(",
                                            "12abc",
                                            "1,5",
                                            "  1",
                                            "-",
                                            ".",
                                            "",
                                            "e5",
                                            "-.e5",
                                            "00000000000000000000000000000000001e-10",
                                            "2.2250738585072011e-308",
                                            "9007199254740993",
                                            "1.7976931348623158e308",
                                            "1.7976931348623159e308",
                                            "0.10000000000000000555111512312578270211815834045410156250000001"};
    std::mt19937_64 random(5);
    std::vector<std::string> all = texts;
    char buffer[64];
    for (int i = 0; i < 100000; ++i) {
        const double value = std::bit_cast<double>(random());
        // The arguments are evaluated before the string is built, so buffer is already filled when
        // it is copied. Precision runs from 1 to 20; a short text need not read back as the value
        // it came from, since only the agreement of the two readers counts.
        all.emplace_back(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                               static_cast<int>(random() % 20) + 1)
                                     .ptr);
    }
    for (const std::string& text : all) {
        // from_chars leaves its output alone when nothing matches. Starting both at 7 makes a
        // reader that writes on failure show up as a difference.
        double expected = 7;
        double got = 7;
        const char* first = text.data();
        const char* last = first + text.size();
        const auto e = std::from_chars(first, last, expected);
        const auto g = ReadDouble(first, last, got, std::chars_format::general);
        ASSERT_EQ(e.ec, g.ec) << text;
        // Compares how much of the text was consumed, as offsets, which read better in a failure
        // than two addresses.
        ASSERT_EQ(e.ptr - first, g.ptr - first) << text;
        if (!(std::isnan(expected) && std::isnan(got))) {
            // Comparing bits tells -0 from 0, which == would not. NaNs are left out because their
            // sign and payload may differ between libraries.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(got)) << text;
        }
    }
}

}  // namespace
