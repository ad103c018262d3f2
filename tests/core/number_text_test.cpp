// Number text: reading as C's "%lf" does, writing as "%.15g" and the result
// box's percent, the same in any locale.
#include <algorithm>
#include <bit>
#include <clocale>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "core/number_text.h"

namespace {

using tavrix::ReadNumber;
using tavrix::WriteNumber;
using tavrix::WritePercent;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Every case runs in the C locale and in a German one, whose decimal
// separator is ",": the text must not change with the user's locale.
class InLocale {
public:
    // The initialiser runs before the body, so the current name is asked for (a null name only
    // queries) before the switch. It is copied into a string because a later setlocale call may
    // overwrite the text the pointer refers to.
    explicit InLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    // Runs on every way out of a test, including the early return of a failed ASSERT, so one case
    // never leaves its locale behind for the next.
    ~InLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    // A name setlocale refuses leaves the locale as it was. Tests assert ok() first; otherwise the
    // German cases would run in the old locale and pass without trying a comma.
    bool m_ok = false;
};

// Windows' C library names locales the way Windows does.
#ifdef _WIN32
constexpr const char* kGerman = "de-DE";
#else
constexpr const char* kGerman = "de_DE.UTF-8";
#endif
const char* const kLocales[] = {"C", kGerman};

TEST(Locale, the_german_locale_really_writes_a_decimal_comma)
{
    // The guard must be a named object that lives to the end of the test: localeconv describes
    // whichever locale is in force when it is called.
    InLocale in(kGerman);
    ASSERT_TRUE(in.ok()) << "cannot set locale " << kGerman;
    EXPECT_STREQ(",", std::localeconv()->decimal_point);
}

// Names parameterised cases after their locale: "de_DE_3" rather than a
// byte dump of the tuple.
template <typename Case>
std::string LocaleAndIndex(const testing::TestParamInfo<std::tuple<const char*, Case>>& info)
{
    std::string name = std::get<0>(info.param);
    // Test names may hold only letters, digits and underscores, so the encoding after the dot is
    // cut and dashes are replaced: "de_DE.UTF-8" and "de-DE" both become "de_DE".
    name = name.substr(0, name.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    // The index keeps names unique, since each locale comes back once for every case.
    return name + "_" + std::to_string(info.index);
}

struct ReadCase {
    const char* text;
    // Holds nullopt where the text does not begin with a number.
    std::optional<double> expected;
};

class Reading : public testing::TestWithParam<std::tuple<const char*, ReadCase>> {};

TEST_P(Reading, reads_the_leading_number_as_the_c_library_does)
{
    const auto& [locale, c] = GetParam();
    InLocale in(locale);
    ASSERT_TRUE(in.ok()) << "cannot set locale " << locale;

    const std::optional<double> got = ReadNumber(c.text);
    // Has to be an ASSERT: once both sides agree on having a value, a value in got means
    // c.expected can be dereferenced below.
    ASSERT_EQ(c.expected.has_value(), got.has_value()) << '"' << c.text << '"';
    if (got) {
        // Compares bits because == takes -0.0 and 0.0 as equal, and "-0" and "-1e-400" must keep
        // their sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*c.expected), std::bit_cast<std::uint64_t>(*got))
            << '"' << c.text << "\" read as " << *got;
    }
}

// An unfinished exponent is dropped, so "2e+" reads as 2, and "0x1A" stops at the x and reads as
// 0. The twenty-digit exponents do not fit in 64 bits, yet must still end in infinity or zero.
// 2.5e-324 lies just above half the smallest subnormal and rounds up to it. The no-break space is
// not skipped as white space; its literal is split because "\xa05" would take the 5 as another hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, Reading,
    testing::Combine(testing::ValuesIn(kLocales),
                     testing::Values(ReadCase{"263.95", 263.95}, ReadCase{"  \t\n-7.25", -7.25}, ReadCase{"+5", 5.0},
                                     ReadCase{"12abc", 12.0}, ReadCase{"1,5", 1.0}, ReadCase{"3.5%", 3.5},
                                     ReadCase{".5", 0.5}, ReadCase{"5.", 5.0}, ReadCase{"1E3", 1000.0},
                                     ReadCase{"2.5e-3x", 0.0025}, ReadCase{"0x1A", 0.0}, ReadCase{"2e", 2.0},
                                     ReadCase{"2e+", 2.0}, ReadCase{"2e-x", 2.0}, ReadCase{"-0", -0.0},
                                     // correctly rounded, not accumulated digit by digit
                                     ReadCase{"0.1", 0.1}, ReadCase{"9007199254740993", 9007199254740992.0},
                                     ReadCase{"1e400", kInf}, ReadCase{"-1e400", -kInf}, ReadCase{"1e-400", 0.0},
                                     ReadCase{"-1e-400", -0.0}, ReadCase{"2.5e-324", 4.9406564584124654e-324},
                                     ReadCase{"0.000000000000000000000001e99999999999999999999", kInf},
                                     ReadCase{"1000000000000000000000000e-99999999999999999999", 0.0},
                                     ReadCase{"", std::nullopt}, ReadCase{"   ", std::nullopt},
                                     ReadCase{"-", std::nullopt}, ReadCase{".", std::nullopt},
                                     ReadCase{"-.e5", std::nullopt}, ReadCase{"e5", std::nullopt},
                                     ReadCase{"inf", std::nullopt}, ReadCase{"nan", std::nullopt},
                                     ReadCase{"abc", std::nullopt},
                                     ReadCase{"\xc2\xa0"
                                              "5",
                                              std::nullopt},
                                     ReadCase{",5", std::nullopt})),
    LocaleAndIndex<ReadCase>);

TEST(Reading, looks_at_no_more_than_399_characters)
{
    // With 398 spaces the 7 is character 399, the last one looked at; one more space makes it
    // character 400, and no number is found.
    EXPECT_EQ(7.0, ReadNumber(std::string(398, ' ') + "7"));
    EXPECT_EQ(std::nullopt, ReadNumber(std::string(399, ' ') + "7"));
    // A number running past the limit is cut there.
    EXPECT_EQ(1.0, ReadNumber(std::string(398, ' ') + "12"));
}

TEST(Reading, never_reads_past_the_end_of_the_text)
{
    // The view ends at the 3 but the digits 4 and 5 follow it in memory, so a reader that ran on
    // to the terminator would return 12345. The empty view likewise points at a digit it must not
    // read.
    const std::string text = "12345";
    EXPECT_EQ(123.0, ReadNumber(std::string_view(text).substr(0, 3)));
    EXPECT_EQ(std::nullopt, ReadNumber(std::string_view(text).substr(0, 0)));
}

// Serves both the Writing and the Percent cases; only the function called on the value differs.
struct WriteCase {
    double value;
    const char* expected;
};

class Writing : public testing::TestWithParam<std::tuple<const char*, WriteCase>> {};

TEST_P(Writing, writes_up_to_fifteen_significant_digits)
{
    const auto& [locale, c] = GetParam();
    InLocale in(locale);
    ASSERT_TRUE(in.ok()) << "cannot set locale " << locale;
    EXPECT_EQ(c.expected, WriteNumber(c.value));
}

// Exponents have at least three digits, as in "1e-005". Fixed notation holds from 0.0001 up to
// fifteen digits before the point, so 123456789012345 is written out and 1e15 is not. 0.1 + 0.2 is
// slightly more than 0.3, which fifteen digits do not show. A NaN loses its sign, an infinity
// keeps it.
INSTANTIATE_TEST_SUITE_P(
    Values, Writing,
    testing::Combine(testing::ValuesIn(kLocales),
                     testing::Values(WriteCase{263.95, "263.95"}, WriteCase{250.0, "250"}, WriteCase{17.0, "17"},
                                     WriteCase{0.34, "0.34"}, WriteCase{-0.5, "-0.5"}, WriteCase{0.0, "0"},
                                     WriteCase{-0.0, "-0"}, WriteCase{0.1 + 0.2, "0.3"},
                                     WriteCase{1.0 / 3.0, "0.333333333333333"}, WriteCase{100000.0, "100000"},
                                     WriteCase{0.0001, "0.0001"}, WriteCase{0.00001, "1e-005"},
                                     WriteCase{123456789012345.0, "123456789012345"}, WriteCase{1e15, "1e+015"},
                                     WriteCase{1234567890123456789.0, "1.23456789012346e+018"},
                                     WriteCase{1e-300, "1e-300"}, WriteCase{1.5e300, "1.5e+300"},
                                     WriteCase{kInf, "inf"}, WriteCase{-kInf, "-inf"},
                                     WriteCase{std::numeric_limits<double>::quiet_NaN(), "nan"},
                                     WriteCase{-std::numeric_limits<double>::quiet_NaN(), "nan"})),
    LocaleAndIndex<WriteCase>);

// Ties writer and reader together: "inf", "-inf" and "nan" hold no digits, so the written text of
// such a value gives nullopt instead of bringing it back.
TEST(Writing, non_finite_text_does_not_read_back_as_a_number)
{
    for (double value : {kInf, -kInf, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(std::nullopt, ReadNumber(WriteNumber(value)));
}

class Percent : public testing::TestWithParam<std::tuple<const char*, WriteCase>> {};

TEST_P(Percent, writes_two_decimals_and_a_percent_sign)
{
    const auto& [locale, c] = GetParam();
    InLocale in(locale);
    ASSERT_TRUE(in.ok()) << "cannot set locale " << locale;
    EXPECT_EQ(c.expected, WritePercent(c.value));
}

// The values are already in percent and are not multiplied by 100. Rounding may carry through
// every digit, as 499.9996 does to "500.00%", and a tiny value still shows both decimals.
INSTANTIATE_TEST_SUITE_P(
    Values, Percent,
    testing::Combine(testing::ValuesIn(kLocales),
                     testing::Values(WriteCase{39.97917175292969, "39.98%"}, WriteCase{108.24012756347656, "108.24%"},
                                     WriteCase{0.0003814697265625, "0.00%"}, WriteCase{499.99961853027344, "500.00%"},
                                     WriteCase{0.0, "0.00%"}, WriteCase{3.3672332763671875, "3.37%"})),
    LocaleAndIndex<WriteCase>);

}  // namespace
