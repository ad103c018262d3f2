// Dates and option symbols as fields: the forms read, in each order of day
// and month, the calendar's days and the reasons given for text that is not
// one.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "chain/rows/calendar_date.h"
#include "chain/rows/option_symbol.h"

namespace tavrix::chain {
namespace {

using namespace std::chrono;

// Names for the two orders a reader can be told to take digits in; a case with neither is left at
// DateOrder::unknown, where the text itself has to show which number is the day. For 1 and 2
// before 2027 the choice changes the result: 2 January under kMdy, 1 February under kDmy.
constexpr DateOrder kMdy = DateOrder::monthDayYear;
constexpr DateOrder kDmy = DateOrder::dayMonthYear;

// One text and what ReadDate must make of it. Exactly one of date and reason is set and the other
// is nullptr. The test picks its branch by date alone, so a row with both would have its reason
// ignored, and a row with neither would compare a string with a null pointer.
struct DateCase {
    const char* text;
    const char* date;    // as ISO 8601 writes it, or nullptr when there is none
    // The whole message, compared to its last character. It begins with a verb because the program
    // puts the field and the quoted text in front of it, as in: expiry "01/15/27" has a year of
    // two digits.
    const char* reason;  // when there is none
    // Stands last and has a default, so a row that leaves it out is one where no order was given.
    DateOrder order = DateOrder::unknown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DateCase; without it a failing case is shown as raw bytes. The order is printed because the text
// alone does not tell cases apart: 15012027 is in the table with no order, with dmy and with mdy,
// and has a different result each time.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"' << (c.order == kMdy ? " mdy" : c.order == kDmy ? " dmy" : "");
}

class Dates : public ::testing::TestWithParam<DateCase> {};

TEST_P(Dates, read_in_forms_whose_order_is_plain_or_given)
{
    const DateCase& c = GetParam();
    const DateValue value = ReadDate(c.text, c.order);
    if (c.date != nullptr) {
        // ASSERT rather than EXPECT: std::get throws when the variant holds the other type, so the
        // next line may run only once this has passed. The message after << is evaluated on
        // failure alone, when the value does hold a string, and then shows why the text was
        // refused.
        ASSERT_TRUE(std::holds_alternative<sys_days>(value)) << std::get<std::string>(value);
        // The day goes back through DateText, so its zero padding is checked as well: 2027.1.5 has
        // to come out as 2027-01-05.
        EXPECT_EQ(DateText(std::get<sys_days>(value)), c.date);
    } else {
        // On failure the message is the date the text was taken for, which tells an order that was
        // guessed from a day the calendar does not have.
        ASSERT_TRUE(std::holds_alternative<std::string>(value)) << DateText(std::get<sys_days>(value));
        EXPECT_EQ(std::get<std::string>(value), c.reason);
    }
}

// The reason for text in none of the known forms. Text in a known form that names no real day gets
// "is not a date:" and the particular fault instead.
constexpr const char* kForms = "is not a date (write it as 2027-01-15, 20270115 or 15 Jan 2027)";
// The start shared by the refusals of an ambiguous order with a four-digit year; the rest depends
// on which of the two readings are dates. A two-digit year has its own sentence, which differs
// from this one after the word "before".
constexpr const char* kEitherWay =
    "has the day and the month in digits before the year, whose order differs from country to country";

// Eight digits show how a reading is chosen. 15012027 taken year first would be month 20 of the
// year 1501, so only the day and month before the year are left. 20271315 fails that way too, as
// neither 20 nor 27 is a month, and the complaint is then of the year-first reading, month 13. In
// 01/15/02027 the five-digit year is reported, not month 15: the form is judged before the
// calendar. Test names are indexes, since GoogleTest takes only letters, digits and underscores
// there; a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dates,
    ::testing::Values(
        DateCase{"2027-01-15", "2027-01-15", nullptr}, DateCase{"20270115", "2027-01-15", nullptr},
        DateCase{"2027/01/15", "2027-01-15", nullptr}, DateCase{"2027.1.5", "2027-01-05", nullptr},
        DateCase{"15 Jan 2027", "2027-01-15", nullptr}, DateCase{"15-JAN-2027", "2027-01-15", nullptr},
        DateCase{"Jan 15 2027", "2027-01-15", nullptr}, DateCase{"January 15, 2027", "2027-01-15", nullptr},
        DateCase{"sept 3 2027", "2027-09-03", nullptr}, DateCase{"3 September 2027", "2027-09-03", nullptr},
        // Month ends and leap years, as the calendar has them.
        DateCase{"2028-02-29", "2028-02-29", nullptr}, DateCase{"2000-02-29", "2000-02-29", nullptr},
        DateCase{"2027-12-31", "2027-12-31", nullptr}, DateCase{"2027-04-30", "2027-04-30", nullptr},
        DateCase{"2027-02-29", nullptr, "is not a date: February 2027 has 28 days"},
        DateCase{"2100-02-29", nullptr, "is not a date: February 2100 has 28 days"},
        DateCase{"2027-04-31", nullptr, "is not a date: April 2027 has 30 days"},
        DateCase{"31 Jun 2027", nullptr, "is not a date: June 2027 has 30 days"},
        DateCase{"2027-13-01", nullptr, "is not a date: there is no month 13"},
        DateCase{"20270100", nullptr, "is not a date: there is no day 0"},
        // Day and month in digits before the year, in no order given: never
        // guessed, whichever readings are dates.
        DateCase{"01/02/2027", nullptr,
                 "has the day and the month in digits before the year, whose order differs from country to "
                 "country; write it year first: 2027-01-02 or 2027-02-01, or give --date-order mdy or dmy"},
        DateCase{"01/15/2027", nullptr,
                 "has the day and the month in digits before the year, whose order differs from country to "
                 "country; write it year first: 2027-01-15, or give --date-order mdy or dmy"},
        DateCase{"15.01.2027", nullptr,
                 "has the day and the month in digits before the year, whose order differs from country to "
                 "country; write it year first: 2027-01-15, or give --date-order mdy or dmy"},
        DateCase{"03/03/2027", nullptr,
                 "has the day and the month in digits before the year, whose order differs from country to "
                 "country; write it year first: 2027-03-03, or give --date-order mdy or dmy"},
        DateCase{"13/13/2027", nullptr,
                 "has the day and the month in digits before the year, whose order differs "
                 "from country to country; either way it is not a date"},
        // Eight digits that cannot be year, month and day but can be the
        // day and the month before the year are refused the same way.
        DateCase{"15012027", nullptr,
                 "has the day and the month in digits before the year, whose order differs from country to "
                 "country; write it year first: 2027-01-15, or give --date-order mdy or dmy"},
        DateCase{"01022027", nullptr,
                 "has the day and the month in digits before the year, whose order differs from country to "
                 "country; write it year first: 2027-01-02 or 2027-02-01, or give --date-order mdy or dmy"},
        DateCase{"20271315", nullptr, "is not a date: there is no month 13"},
        DateCase{"20270015", nullptr, "is not a date: there is no month 0"},
        DateCase{"1/2/27", nullptr,
                 "has the day and the month in digits before a year of two digits; write it "
                 "year first, as 2027-01-15"},
        DateCase{"15-Jan-27", nullptr, "has a year of two digits; write the year in full"},
        // Malformed.
        DateCase{"", nullptr, kForms}, DateCase{"2027-01-15 ", nullptr, kForms},
        DateCase{" 2027-01-15", nullptr, kForms}, DateCase{"2027-01/15", nullptr, kForms},
        DateCase{"2027-01-15T16:00", nullptr, kForms}, DateCase{"270115", nullptr, kForms},
        DateCase{"202701150", nullptr, kForms}, DateCase{"2027-001-15", nullptr, kForms},
        DateCase{"15 Janu 2027", nullptr, kForms}, DateCase{"Friday", nullptr, kForms},
        DateCase{"15  Jan 2027", nullptr, kForms}, DateCase{"2027-01-15\xC2\xA0", nullptr, kForms},
        // In the order given, with any of the separators, the same one twice;
        // the calendar checks the day the order names.
        DateCase{"01/15/2027", "2027-01-15", nullptr, kMdy}, DateCase{"1-2-2027", "2027-01-02", nullptr, kMdy},
        DateCase{"12.31.2027", "2027-12-31", nullptr, kMdy}, DateCase{"02/29/2028", "2028-02-29", nullptr, kMdy},
        DateCase{"15.01.2027", "2027-01-15", nullptr, kDmy}, DateCase{"1/2/2027", "2027-02-01", nullptr, kDmy},
        DateCase{"31-12-2027", "2027-12-31", nullptr, kDmy}, DateCase{"29.02.2000", "2000-02-29", nullptr, kDmy},
        DateCase{"15012027", "2027-01-15", nullptr, kDmy}, DateCase{"01152027", "2027-01-15", nullptr, kMdy},
        DateCase{"29022028", "2028-02-29", nullptr, kDmy},
        DateCase{"15012027", nullptr, "is not a date: there is no month 15", kMdy},
        DateCase{"29022027", nullptr, "is not a date: February 2027 has 28 days", kDmy},
        DateCase{"13/01/2027", nullptr, "is not a date: there is no month 13", kMdy},
        DateCase{"01/15/2027", nullptr, "is not a date: there is no month 15", kDmy},
        DateCase{"00/10/2027", nullptr, "is not a date: there is no month 0", kMdy},
        DateCase{"10/00/2027", nullptr, "is not a date: there is no day 0", kMdy},
        DateCase{"02/29/2027", nullptr, "is not a date: February 2027 has 28 days", kMdy},
        DateCase{"31.04.2027", nullptr, "is not a date: April 2027 has 30 days", kDmy},
        DateCase{"13/13/2027", nullptr, "is not a date: there is no month 13", kDmy},
        // Two-digit years stay refused, and so do forms that were never read.
        DateCase{"01/15/27", nullptr, "has a year of two digits; write the year in full", kMdy},
        DateCase{"15.01.27", nullptr, "has a year of two digits; write the year in full", kDmy},
        DateCase{"01/15-2027", nullptr, kForms, kMdy}, DateCase{"001/15/2027", nullptr, kForms, kMdy},
        DateCase{"01/15/02027", nullptr, kForms, kDmy}, DateCase{"01 15 2027", nullptr, kForms, kMdy},
        // The forms whose order is plain are read whatever the order.
        DateCase{"2027-01-02", "2027-01-02", nullptr, kDmy}, DateCase{"20270102", "2027-01-02", nullptr, kMdy},
        DateCase{"2027/1/2", "2027-01-02", nullptr, kDmy}, DateCase{"2 Jan 2027", "2027-01-02", nullptr, kMdy},
        DateCase{"Jan 2 2027", "2027-01-02", nullptr, kDmy}, DateCase{"2027-02-01", "2027-02-01", nullptr, kMdy}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return "case_" + std::to_string(info.index); });

// Both 01 and 02 can be a month, so each text has two valid readings. Only the start of the reason
// is compared, as the table above holds the complete sentence for the slash.
TEST(Dates, refused_forms_say_so_whatever_their_separator)
{
    // std::get throws if a day was returned, so a guessed order fails the test as well, by an
    // exception that ends the loop at that text.
    for (const char* text : {"01-02-2027", "01.02.2027", "01/02/2027"})
        EXPECT_TRUE(std::get<std::string>(ReadDate(text, DateOrder::unknown)).starts_with(kEitherWay)) << text;
}

// One symbol with the fields read from it, or the reason it is refused. In a refused row put and
// strike are fillers: the test returns before it looks at them.
struct SymbolCase {
    const char* text;
    bool put;
    const char* expiry;  // nullptr: not a symbol
    // The strike after the division by 1000: the digits 00002505 stand for 2.505.
    double strike;
    const char* reason;
};

// The quotes make blanks visible, which matter here: a root may be padded with them, and one case
// is the empty text.
void PrintTo(const SymbolCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Symbols : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(Symbols, give_type_expiry_and_strike_or_say_what_is_wrong)
{
    const SymbolCase& c = GetParam();
    const SymbolValue value = ReadOptionSymbol(c.text);
    if (c.expiry == nullptr) {
        ASSERT_TRUE(std::holds_alternative<std::string>(value));
        EXPECT_EQ(std::get<std::string>(value), c.reason);
        // Without this return a refused text would go on to the assertion below, which demands an
        // OptionSymbol, and fail there.
        return;
    }
    ASSERT_TRUE(std::holds_alternative<OptionSymbol>(value)) << std::get<std::string>(value);
    const OptionSymbol& symbol = std::get<OptionSymbol>(value);
    EXPECT_EQ(symbol.put, c.put);
    EXPECT_EQ(DateText(symbol.expiry), c.expiry);
    // An exact comparison of doubles. It can hold for 2.505 because IEEE division rounds
    // correctly: 2505 / 1000 is the double nearest to 2.505, and so is the literal. A product with
    // 0.001 could differ in the last bit.
    EXPECT_EQ(symbol.strike, c.strike);
}

// A macro because the word goes inside a literal: adjacent literals are joined at compile time,
// which a const char* constant cannot be. The bytes \xC3\x97 are the multiplication sign in UTF-8,
// and the blank after them also ends the hex escape, which would otherwise take in the digits of
// 1000.
#define TOO(what)                                                                                                      \
    "is too " what " for an option symbol (root, YYMMDD, C or P, strike \xC3\x97 1000 in 8 digits, as "                \
    "BRNX270115C00250000)"
// Starts with a blank because it is appended to a sentence. The messages about an expiry that is
// not a date and about a root's characters go without it.
#define FORM " (root, YYMMDD, C or P, strike \xC3\x97 1000 in 8 digits, as BRNX270115C00250000)"

// The fields are found from the end: six characters of date, one of type and eight of strike make
// 15, and one to six of root stand before them. So 270115C00250000, with 15, is too short, and
// ABCDEFG in front makes 22, too long. BRNX27011C00250000 lacks a digit but has a valid length of
// 18; the six characters before its C are X27011, and the fault is reported there. Blanks after a
// root are padding, but a root of blanks alone is refused. The type may be in lower case, and a
// strike of 0 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, Symbols,
    ::testing::Values(SymbolCase{"BRNX270115C00250000", false, "2027-01-15", 250, nullptr},
                      SymbolCase{"BRNX  270115P00250000", true, "2027-01-15", 250, nullptr},
                      SymbolCase{"X280229p00002505", true, "2028-02-29", 2.505, nullptr},
                      SymbolCase{"ABCDEF301231C99999999", false, "2030-12-31", 99999.999, nullptr},
                      SymbolCase{"BRK1  270115c00000000", false, "2027-01-15", 0, nullptr},
                      SymbolCase{"270115C00250000", false, nullptr, 0, TOO("short")},
                      SymbolCase{"BRNX", false, nullptr, 0, TOO("short")},
                      SymbolCase{"", false, nullptr, 0, TOO("short")},
                      SymbolCase{"ABCDEFG270115C00250000", false, nullptr, 0, TOO("long")},
                      SymbolCase{"BRNX270115C0025000O", false, nullptr, 0,
                                 "has no strike in its last 8 characters, \"0025000O\"" FORM},
                      SymbolCase{"BRNX270115C 0250000", false, nullptr, 0,
                                 "has no strike in its last 8 characters, \" 0250000\"" FORM},
                      SymbolCase{"BRNX270115X00250000", false, nullptr, 0, "has \"X\" where C or P belongs" FORM},
                      SymbolCase{"BRNX271315C00250000", false, nullptr, 0,
                                 "has 271315 where the expiry belongs, which is not a date"},
                      SymbolCase{"BRNX270229C00250000", false, nullptr, 0,
                                 "has 270229 where the expiry belongs, which is not a date"},
                      SymbolCase{"BRNX27011C00250000", false, nullptr, 0,
                                 "has \"X27011\" where the expiry belongs, which is not YYMMDD" FORM},
                      SymbolCase{"      270115C00250000", false, nullptr, 0, "has no root before its expiry" FORM},
                      SymbolCase{"BR-X270115C00250000", false, nullptr, 0,
                                 "has a root of other characters than letters and digits, \"BR-X\""}),
    [](const ::testing::TestParamInfo<SymbolCase>& info) { return "case_" + std::to_string(info.index); });

#undef TOO
#undef FORM

}  // namespace
}  // namespace tavrix::chain
