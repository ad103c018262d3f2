// Files as brokers export them: columns by other names, bid, ask and mid,
// expiry dates with an as-of date, option symbols, and the input's
// byte-order mark and line ends kept.

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "memory_io.h"
#include "pricing/implied_volatility.h"

namespace tavrix::chain {
namespace {

using test::kDefaultsOut;
using test::RunOn;
using test::Shortest;

// What tavrix-chain adds for a solved quote: the search's result, its
// text and the status.
std::string Solved(bool put, double price, double spot, double strike, double rate, double days,
                   const char* status = "ok")
{
    // The library takes strike, spot, days, price, rate, while this helper takes price, spot,
    // strike, rate, days, the order the test files tend to have. All are doubles, so two arguments
    // swapped here would still compile. As the expected number comes from the library itself,
    // these tests check which inputs reach the search and how its result is written, not whether
    // the volatility is right.
    const double iv = put ? ImpliedVolatilityPut(strike, spot, days, price, rate)
                          : ImpliedVolatilityCall(strike, spot, days, price, rate);
    // Three fields without a comma at either end, so the caller adds the one before them. The
    // status is the caller's claim, not worked out here: a price out of range still has a number
    // in the first two fields, and the caller has to pass below_range or above_range for the
    // third. A quote in error is different: it leaves the first two fields empty.
    return Shortest(iv) + "," + WritePercent(iv) + "," + status;
}

// One run of the program: what it reads, its arguments, and the exact text expected on its output
// and its error stream.
struct Case {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table; GoogleTest stops on a duplicate.
    const char* name;
    std::string input;
    std::vector<std::string> arguments;
    std::string output;  // with status 0
    std::string error;
};

// A failing case is shown by its name alone; the full texts appear in the comparisons that fail.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Fixture for the runs that finish with status 0. Each table below instantiates it under a prefix
// of its own, so the same test body serves them all.
class ChainColumns : public ::testing::TestWithParam<Case> {};

TEST_P(ChainColumns, give_the_output_and_messages_of_the_table)
{
    const Case& c = GetParam();
    const test::ProgramResult run = RunOn(c.input, c.arguments);
    // Rows in error do not change the exit status: a run where two of two rows fail still ends
    // with 0. As an EXPECT it lets the two comparisons after it run too, so a wrong status comes
    // with the output that goes with it.
    EXPECT_EQ(run.status, 0) << run.error;
    // Compared byte for byte, so it covers the copied input fields as well as the added ones,
    // along with the line ends and any byte-order mark.
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.error);
}

// The calculator's defaults, 17 days before 2027-01-15, in a broker's file.
const std::string kBroker = "Contract,Expiration,Call/Put,Strike,Bid,Ask,Last,Volume\n"
                            "BRNX270115C00250000,2027-01-15,C,250,16.90,17.60,17.54,1204\n";
// The data row of kBroker without its line feed. The program copies a row's fields as they were
// and appends its own, so an expected row begins with this text; a change to one of the two
// strings has to be made in both.
const std::string kBrokerRow = "BRNX270115C00250000,2027-01-15,C,250,16.90,17.60,17.54,1204";
// What the broker's file has no column for. From 2026-12-29 to the expiry 2027-01-15 is 2 days to
// the end of December and 15 in January, 17 in all, which is the number of days kDefaultsOut rests
// on; another as-of date here would no longer match it.
const std::vector<std::string> kShared = {"--spot", "263.95", "--rate", "0.34", "--as-of", "2026-12-29"};

// The shared options followed by a case's own. Cases that need no spot, rate or as-of date from
// the command line pass their arguments directly instead, because an option that doubles a column,
// or that nothing uses, is refused.
std::vector<std::string> With(std::vector<std::string> more)
{
    // A copy, so that the options one case adds do not turn up in the next.
    std::vector<std::string> all = kShared;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// A field without --column is found by its own name with case ignored, so Strike and STRIKE both
// serve. A header given with --column is looked for as spelt first and only then in another case:
// with LAST holding 1 and Last holding 17.54, price=Last must take 17.54. The column lastly, which
// holds 1, catches a match on the beginning of a name. In the last case the type column holds
// "straddle", which would be an error if it were read, so the row solves only when kind has
// replaced it completely.
INSTANTIATE_TEST_SUITE_P(
    Mapping, ChainColumns,
    ::testing::Values(
        Case{"columns_by_their_headers", kBroker,
             With({"--column", "type=Call/Put", "--column", "price=Last", "--column", "expiry=Expiration"}),
             "Contract,Expiration,Call/Put,Strike,Bid,Ask,Last,Volume,iv,iv_text,status\n" + kBrokerRow + "," +
                 kDefaultsOut + "\n",
             ""},
        Case{"a_header_in_another_case_when_none_has_it_exactly",
             "STRIKE,LAST,lastly,type,spot,rate,days\n250,17.54,1,call,263.95,0.34,17\n",
             {"--column", "price=Last"},
             "STRIKE,LAST,lastly,type,spot,rate,days,iv,iv_text,status\n250,17.54,1,call,263.95,0.34,17," +
                 kDefaultsOut + "\n",
             ""},
        Case{"the_header_as_spelt_first",
             "strike,LAST,Last,type,spot,rate,days\n250,1,17.54,call,263.95,0.34,17\n",
             {"--column", "price=Last"},
             "strike,LAST,Last,type,spot,rate,days,iv,iv_text,status\n250,1,17.54,call,263.95,0.34,17," + kDefaultsOut +
                 "\n",
             ""},
        // A column of a field's own name stays a column like any other when
        // another holds the field.
        Case{"a_mapped_field_leaves_the_column_of_its_name_alone",
             "type,kind,price,spot,strike,rate,days\nstraddle,call,17.54,263.95,250,0.34,17\n",
             {"--column", "type=kind"},
             "type,kind,price,spot,strike,rate,days,iv,iv_text,status\nstraddle,call,17.54,263.95,250,0.34,17," +
                 kDefaultsOut + "\n",
             ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Each quote adds three columns, in the order --quote lists them, with its name in lower case as
// suffix; without --quote there is one set and no suffix. The mid is (16.90 + 17.60) / 2 = 17.25,
// written as that sum so both sides round alike. A bid above the ask spoils the mid alone: bid and
// ask are still solved. An empty bid fails bid and mid, yet the error stream names the row once
// and counts it once. A status holding quotes is itself quoted with each inner quote doubled, so
// an empty bid shows as four quotes in a row.
INSTANTIATE_TEST_SUITE_P(
    Quotes, ChainColumns,
    ::testing::Values(
        Case{"bid_mid_and_ask_each_with_their_columns",
             "type,bid,ask,spot,strike,rate,days\ncall,16.90,17.60,263.95,250,0.34,17\n",
             {"--quote", "bid,mid,ask"},
             "type,bid,ask,spot,strike,rate,days,iv_bid,iv_text_bid,status_bid,iv_mid,iv_text_mid,status_mid,iv_ask,"
             "iv_text_ask,status_ask\ncall,16.90,17.60,263.95,250,0.34,17," +
                 Solved(false, 16.90, 263.95, 250, 0.34, 17) + "," +
                 Solved(false, (16.90 + 17.60) / 2, 263.95, 250, 0.34, 17) + "," +
                 Solved(false, 17.60, 263.95, 250, 0.34, 17) + "\n",
             ""},
        Case{"mid_by_default_where_there_is_no_price",
             "type,bid,ask,spot,strike,rate,days\ncall,16.90,17.60,263.95,250,0.34,17\n",
             {},
             "type,bid,ask,spot,strike,rate,days,iv,iv_text,status\ncall,16.90,17.60,263.95,250,0.34,17," +
                 Solved(false, (16.90 + 17.60) / 2, 263.95, 250, 0.34, 17) + "\n",
             ""},
        Case{"price_by_default_where_there_is_one",
             "type,bid,ask,price,spot,strike,rate,days\ncall,1,2,17.54,263.95,250,0.34,17\n",
             {},
             "type,bid,ask,price,spot,strike,rate,days,iv,iv_text,status\ncall,1,2,17.54,263.95,250,0.34,17," +
                 kDefaultsOut + "\n",
             ""},
        Case{"a_bid_of_0_is_a_quote_and_a_bid_above_the_ask_an_error_of_the_mid",
             "type,bid,ask,spot,strike,rate,days\nput,0,3.2,263.95,250,0.34,17\ncall,17.6,16.9,263.95,250,0.34,17\n",
             {"--quote", "BID,Mid,ask,price", "--price", "17.54"},
             "type,bid,ask,spot,strike,rate,days,iv_bid,iv_text_bid,status_bid,iv_mid,iv_text_mid,status_mid,iv_ask,"
             "iv_text_ask,status_ask,iv_price,iv_text_price,status_price\nput,0,3.2,263.95,250,0.34,17," +
                 Solved(true, 0, 263.95, 250, 0.34, 17, "below_range") + "," +
                 Solved(true, 1.6, 263.95, 250, 0.34, 17) + "," + Solved(true, 3.2, 263.95, 250, 0.34, 17) + "," +
                 Solved(true, 17.54, 263.95, 250, 0.34, 17) + "\ncall,17.6,16.9,263.95,250,0.34,17," +
                 Solved(false, 17.6, 263.95, 250, 0.34, 17) + ",,,error: bid 17.6 is above ask 16.9," +
                 Solved(false, 16.9, 263.95, 250, 0.34, 17) + "," + kDefaultsOut + "\n",
             "<stdin>:3: bid 17.6 is above ask 16.9\n"
             "tavrix-chain: 1 of 2 rows have a quote that could not be read; their status columns say why\n"},
        // A bad bid is the bid's and the mid's fault; a bad field every
        // quote needs is every quote's, and the leftmost comes first.
        Case{"a_bad_field_fails_the_quotes_that_need_it",
             "bid,type,ask,spot,strike,rate,days\n,call,17.6,263.95,250,0.34,17\n2,call,17.6,263.95,x,0.34,17\n",
             {"--quote", "bid,mid,ask"},
             "bid,type,ask,spot,strike,rate,days,iv_bid,iv_text_bid,status_bid,iv_mid,iv_text_mid,status_mid,iv_ask,"
             "iv_text_ask,status_ask\n,call,17.6,263.95,250,0.34,17,,,\"error: bid \"\"\"\" is not a number\",,,"
             "\"error: bid \"\"\"\" is not a number\"," +
                 Solved(false, 17.6, 263.95, 250, 0.34, 17) +
                 "\n2,call,17.6,263.95,x,0.34,17,,,\"error: strike \"\"x\"\" is not a number\",,,\"error: strike "
                 "\"\"x\"\" is not a number\",,,\"error: strike \"\"x\"\" is not a number\"\n",
             "<stdin>:2: bid \"\" is not a number\n<stdin>:3: strike \"x\" is not a number\n"
             "tavrix-chain: 2 of 2 rows have a quote that could not be read; their status columns say why\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Days are calendar days between the two dates: 28 February to 1 March is 2 in 2028 and 1 in 2027.
// Both ends of the range are accepted, 0 days and 5000, the latter reaching 2040-09-23 from
// 2027-01-15; one day beyond either is an error of that row, and the rows after it are still
// solved. Messages write a valid date year first however it was given, but quote a refused one as
// typed. In the last case the expiry of 2027-03-19 does not agree with the 17 days, so the
// expected result shows that --days was used and the column was not.
INSTANTIATE_TEST_SUITE_P(
    Dates, ChainColumns,
    ::testing::Values(
        Case{"days_from_the_as_of_date_to_the_expiry_across_a_leap_day",
             "type,price,spot,strike,rate,expiry,as_of\ncall,17.54,263.95,250,0.34,2028-03-01,2028-02-28\n"
             "call,17.54,263.95,250,0.34,20270301,20270228\ncall,17.54,263.95,250,0.34,2027-01-15,2026-12-29\n"
             "call,17.54,263.95,250,0.34,2028-01-01,2027-12-31\n",
             {},
             "type,price,spot,strike,rate,expiry,as_of,iv,iv_text,status\n"
             "call,17.54,263.95,250,0.34,2028-03-01,2028-02-28," +
                 Solved(false, 17.54, 263.95, 250, 0.34, 2) + "\ncall,17.54,263.95,250,0.34,20270301,20270228," +
                 Solved(false, 17.54, 263.95, 250, 0.34, 1) + "\ncall,17.54,263.95,250,0.34,2027-01-15,2026-12-29," +
                 kDefaultsOut + "\ncall,17.54,263.95,250,0.34,2028-01-01,2027-12-31," +
                 Solved(false, 17.54, 263.95, 250, 0.34, 1) + "\n",
             ""},
        Case{"an_as_of_date_equal_to_the_expiry_is_0_days_and_an_earlier_expiry_an_error",
             "type,price,spot,strike,rate,expiry\ncall,100,263.95,250,0.34,2027-01-15\n"
             "call,100,263.95,250,0.34,2027-01-14\ncall,100,263.95,250,0.34,2040-09-23\n"
             "call,100,263.95,250,0.34,2040-09-24\ncall,100,263.95,250,0.34,01/15/2027\n",
             {"--as-of", "15 Jan 2027"},
             "type,price,spot,strike,rate,expiry,iv,iv_text,status\ncall,100,263.95,250,0.34,2027-01-15," +
                 Solved(false, 100, 263.95, 250, 0.34, 0, "above_range") +
                 "\ncall,100,263.95,250,0.34,2027-01-14,,,\"error: the option expired on 2027-01-14, before the "
                 "as-of date 2027-01-15\"\ncall,100,263.95,250,0.34,2040-09-23," +
                 Solved(false, 100, 263.95, 250, 0.34, 5000) +
                 "\ncall,100,263.95,250,0.34,2040-09-24,,,\"error: the expiry 2040-09-24 is 5001 days after the "
                 "as-of date 2027-01-15, more than 5000\"\ncall,100,263.95,250,0.34,01/15/2027,,,\"error: expiry "
                 "\"\"01/15/2027\"\" has the day and the month in digits before the year, whose order differs from "
                 "country to country; write it year first: 2027-01-15, or give --date-order mdy or dmy\"\n",
             "<stdin>:3: the option expired on 2027-01-14, before the as-of date 2027-01-15\n"
             "<stdin>:5: the expiry 2040-09-24 is 5001 days after the as-of date 2027-01-15, more than 5000\n"
             "<stdin>:6: expiry \"01/15/2027\" has the day and the month in digits before the year, whose order "
             "differs from country to country; write it year first: 2027-01-15, or give --date-order mdy or dmy\n"
             "tavrix-chain: 3 of 5 rows could not be read; their status says why\n"},
        // A US export's dates, in the order the user gives for every date of
        // the run: the expiry column, the as_of column and --as-of alike.
        Case{
            "day_and_month_in_digits_in_the_order_given",
            "Contract,Expiration,Call/Put,Strike,Last\nBRNX270115C00250000,01/15/2027,Call,250,17.54\n"
            "BRNX270115C00250000,13/01/2027,Call,250,17.54\nBRNX270115C00250000,01/15/27,Call,250,17.54\n"
            "BRNX270115C00250000,2027-01-15,Call,250,17.54\n",
            {"--spot", "263.95", "--rate", "0.34", "--as-of", "12/29/2026", "--date-order", "mdy", "--column",
             "expiry=Expiration", "--column", "type=Call/Put", "--column", "price=Last"},
            "Contract,Expiration,Call/Put,Strike,Last,iv,iv_text,status\nBRNX270115C00250000,01/15/2027,Call,250,"
            "17.54," +
                kDefaultsOut +
                "\nBRNX270115C00250000,13/01/2027,Call,250,17.54,,,\"error: expiry "
                "\"\"13/01/2027\"\" is not a date: there is no month 13\"\nBRNX270115C00250000,01/15/27,Call,250,17.54,"
                ",,\"error: expiry \"\"01/15/27\"\" has a year of two digits; write the year in full\"\n"
                "BRNX270115C00250000,2027-01-15,Call,250,17.54," +
                kDefaultsOut + "\n",
            "<stdin>:3: expiry \"13/01/2027\" is not a date: there is no month 13\n"
            "<stdin>:4: expiry \"01/15/27\" has a year of two digits; write the year in full\n"
            "tavrix-chain: 2 of 4 rows could not be read; their status says why\n"},
        Case{"an_as_of_column_in_the_order_given",
             "type,price,spot,strike,rate,expiry,as_of\ncall,17.54,263.95,250,0.34,15.01.2027,29.12.2026\n",
             {"--date-order", "DMY"},
             "type,price,spot,strike,rate,expiry,as_of,iv,iv_text,status\ncall,17.54,263.95,250,0.34,15.01.2027,"
             "29.12.2026," +
                 kDefaultsOut + "\n",
             ""},
        Case{"an_expiry_and_an_as_of_date_given_once",
             "type,price,spot,strike,rate\ncall,17.54,263.95,250,0.34\n",
             {"--expiry", "Jan 15, 2027", "--as-of", "20261229"},
             "type,price,spot,strike,rate,iv,iv_text,status\ncall,17.54,263.95,250,0.34," + kDefaultsOut + "\n",
             ""},
        // Files written for days keep working: an expiry column beside the
        // days is passed through unread.
        Case{"an_expiry_column_beside_the_days_passes_through",
             "Symbol,Expiry,Type,Strike,Price\nBRNX,2027-03-19,call,250,17.54\n",
             {"--spot", "263.95", "--rate", "0.34", "--days", "17"},
             "Symbol,Expiry,Type,Strike,Price,iv,iv_text,status\nBRNX,2027-03-19,call,250,17.54," + kDefaultsOut + "\n",
             ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A symbol supplies type, strike and expiry together, and the days then follow from the as-of date
// as for an expiry column. In the second case the symbol says C and the type column says put, and
// the result expected is the put's: the column wins. In the third the text BRNX is no valid symbol
// and would be an error if read, but type, strike and days have columns of their own, so it is
// copied through. A faulty symbol costs only its own row, and the rows before it keep their
// results.
INSTANTIATE_TEST_SUITE_P(
    Symbols, ChainColumns,
    ::testing::Values(
        Case{"a_symbol_gives_type_strike_and_expiry",
             "Contract,Last\nBRNX270115C00250000,17.54\nBRNX270115P00250000,3.10\nBRNX27011,1\n"
             "BRNX270115C0025O000,1\n",
             With({"--column", "symbol=Contract", "--column", "price=Last"}),
             "Contract,Last,iv,iv_text,status\nBRNX270115C00250000,17.54," + kDefaultsOut +
                 "\nBRNX270115P00250000,3.10," + Solved(true, 3.10, 263.95, 250, 0.34, 17) +
                 "\nBRNX27011,1,,,\"error: symbol \"\"BRNX27011\"\" is too short for an option symbol (root, YYMMDD, "
                 "C or P, strike \xC3\x97 1000 in 8 digits, as BRNX270115C00250000)\"\nBRNX270115C0025O000,1,,,"
                 "\"error: symbol \"\"BRNX270115C0025O000\"\" has no strike in its last 8 characters, \"\"0025O000\"\" "
                 "(root, YYMMDD, C or P, strike \xC3\x97 1000 in 8 digits, as BRNX270115C00250000)\"\n",
             "<stdin>:4: symbol \"BRNX27011\" is too short for an option symbol (root, YYMMDD, C or P, strike "
             "\xC3\x97 1000 in 8 digits, as BRNX270115C00250000)\n"
             "<stdin>:5: symbol \"BRNX270115C0025O000\" has no strike in its last 8 characters, \"0025O000\" (root, "
             "YYMMDD, C or P, strike \xC3\x97 1000 in 8 digits, as BRNX270115C00250000)\n"
             "tavrix-chain: 2 of 4 rows could not be read; their status says why\n"},
        // The symbol stands in only for what no column gives.
        Case{"columns_before_the_symbol", "symbol,type,price,expiry\nBRNX270115C00250000,put,3.10,2027-01-15\n",
             With({}),
             "symbol,type,price,expiry,iv,iv_text,status\nBRNX270115C00250000,put,3.10,2027-01-15," +
                 Solved(true, 3.10, 263.95, 250, 0.34, 17) + "\n",
             ""},
        Case{"a_symbol_column_beside_every_column_it_holds_passes_through",
             "symbol,type,price,spot,strike,rate,days\nBRNX,call,17.54,263.95,250,0.34,17\n",
             {},
             "symbol,type,price,spot,strike,rate,days,iv,iv_text,status\nBRNX,call,17.54,263.95,250,0.34,17," +
                 kDefaultsOut + "\n",
             ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A spreadsheet's file comes back with its byte-order mark and its CRLF
// line ends, on every row: solved, in error, rewritten to the header's
// fields, and one with a line feed alone.
INSTANTIATE_TEST_SUITE_P(
    Conventions, ChainColumns,
    ::testing::Values(
        Case{"byte_order_mark_and_crlf_kept",
             "\xEF\xBB\xBFnote,type,price,spot,strike,rate,days\r\n\"Zürich\r\nrow\",call,17.54,263.95,250,0.34,17\r\n"
             "b,call,x,263.95,250,0.34,17\r\nc,call\r\nd,call,17.54,263.95,250,0.34,17\n",
             {"-q"},
             "\xEF\xBB\xBFnote,type,price,spot,strike,rate,days,iv,iv_text,status\r\n\"Zürich\r\nrow\",call,17.54,"
             "263.95,250,0.34,17," +
                 kDefaultsOut +
                 "\r\nb,call,x,263.95,250,0.34,17,,,\"error: price \"\"x\"\" is not a number\"\r\nc,call,,,,,,,,"
                 "\"error: the row has 2 fields, the header 7\"\r\nd,call,17.54,263.95,250,0.34,17," +
                 kDefaultsOut + "\r\n",
             "<stdin>:4: price \"x\" is not a number\n<stdin>:5: the row has 2 fields, the header 7\n"},
        Case{"byte_order_mark_with_line_feeds",
             "\xEF\xBB\xBFtype,price,spot,strike,rate,days\ncall,17.54,263.95,250,0.34,17\r\n",
             {},
             "\xEF\xBB\xBFtype,price,spot,strike,rate,days,iv,iv_text,status\ncall,17.54,263.95,250,0.34,17," +
                 kDefaultsOut + "\n",
             ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A run that must stop before it writes any output. There is no field for the output, since the
// test demands that it be empty in every case.
struct Refusal {
    const char* name;
    // Often a header line with no rows: the refusal has to come from the options and the header
    // alone.
    std::string input;
    std::vector<std::string> arguments;
    // The message without the program's name before it and the line feed after it, both of which
    // the test adds. It starts with <stdin>:1: where the header had to be read to find the
    // conflict, and with the option itself where the arguments were enough.
    std::string error;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// A fixture apart from ChainColumns because a parameterized fixture has one parameter type, and a
// refusal has other fields than a finished run.
class ChainRefusals : public ::testing::TestWithParam<Refusal> {};

// Options and headers that contradict each other or leave an input without
// a source stop the run before any row, with one line and status 2.
TEST_P(ChainRefusals, stop_with_one_line)
{
    const Refusal& c = GetParam();
    const test::ProgramResult run = RunOn(c.input, c.arguments);
    // Tells a run that was refused from one that finished with rows in error, which ends with 0.
    EXPECT_EQ(run.status, 2);
    // Equality with one complete line also rules out a second message, so a run with several
    // faults has to stop at the first it reports.
    EXPECT_EQ(run.error, "tavrix-chain: " + c.error + "\n");
    // Not even the extended header may have been written, so the checks against the header have to
    // be over before output begins.
    EXPECT_EQ(run.output, "");
}

// A column can be idle, an option cannot. An expiry column that merely stands beside the days is
// passed through in the tables above, but one named with --column is refused as a second source of
// the days; the same goes for symbols. Two mappings with equal header text are caught from the
// options, while Last and LAST need the header to show that they meet in one column. That message
// lists the fields in their fixed order: bid comes before ask although --column ask=last was given
// first. With two bad dates, 2027-02-30 and x, only the expiry is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChainRefusals,
    ::testing::Values(
        Refusal{"unknown_field", kBroker, With({"--column", "strikes=Strike"}),
                "--column \"strikes=Strike\": there is no field \"strikes\"; the fields are type, price, bid, ask, "
                "spot, strike, rate, dividend, days, expiry, symbol and as_of"},
        Refusal{"no_equals_sign", kBroker, With({"--column", "price"}),
                "--column \"price\": give FIELD=HEADER, as --column type=Call/Put"},
        Refusal{"no_header_after_the_equals_sign", kBroker, With({"--column", "price="}),
                "--column \"price=\" names no column"},
        Refusal{"a_field_mapped_twice", kBroker, With({"--column", "price=Last", "--column", "PRICE=Bid"}),
                "--column \"price=Last\" and --column \"PRICE=Bid\" both give the price column; give one of them"},
        Refusal{"two_fields_on_one_column", kBroker, With({"--column", "bid=Last", "--column", "ask=Last"}),
                "--column \"bid=Last\" and --column \"ask=Last\" name the same column; a column holds one field"},
        // The column each finds is what counts, not the text of the option.
        Refusal{"two_fields_on_one_column_in_another_case", kBroker,
                With({"--column", "price=Last", "--column", "bid=LAST", "--quote", "price,bid"}),
                "<stdin>:1: --column \"price=Last\" and --column \"bid=LAST\" both name the column \"Last\", for "
                "price and bid; a column holds one field"},
        Refusal{"two_fields_on_one_column_neither_in_its_case", kBroker,
                With({"--column", "ask=last", "--column", "bid=LAST", "--quote", "mid"}),
                "<stdin>:1: --column \"bid=LAST\" and --column \"ask=last\" both name the column \"Last\", for "
                "bid and ask; a column holds one field"},
        Refusal{"a_header_that_is_not_there", kBroker, With({"--column", "price=Close"}),
                "<stdin>:1: no column named \"Close\", which --column \"price=Close\" names; the header has 8 "
                "columns: \"Contract\", \"Expiration\", \"Call/Put\", \"Strike\", \"Bid\", \"Ask\", \"Last\", "
                "\"Volume\"; give the name as the header has it (case aside)"},
        Refusal{"a_mapped_header_twice",
                "Last,Last,type,spot,strike,rate,days\n",
                {"--column", "price=Last"},
                "<stdin>:1: the header has two columns named \"Last\", which --column \"price=Last\" names"},
        Refusal{"a_mapped_column_and_an_option",
                "S,type,price,strike,rate,days\n",
                {"--column", "spot=S", "--spot", "1"},
                "<stdin>:1: spot is both a column and --spot; give one of them"},
        Refusal{"an_unknown_quote", kBroker, With({"--quote", "bid,last"}),
                "--quote \"bid,last\": \"last\" is not price, bid, ask or mid"},
        Refusal{"a_quote_twice", kBroker, With({"--quote", "bid,BID"}), "--quote \"bid,BID\" names bid twice"},
        Refusal{"a_quote_without_its_column",
                "type,price,spot,strike,rate,days\n",
                {"--quote", "price,mid"},
                "<stdin>:1: no column named bid, which --quote price,mid needs; the header has 6 columns: \"type\", "
                "\"price\", \"spot\", \"strike\", \"rate\", \"days\"; add one, or name it with --column bid=HEADER"},
        Refusal{"a_price_no_quote_takes",
                "type,bid,spot,strike,rate,days\n",
                {"--quote", "bid", "--price", "1"},
                "<stdin>:1: --price is given, but nothing uses it: the quotes solved are bid; add price to --quote"},
        Refusal{"days_twice", kBroker + "", With({"--column", "expiry=Expiration", "--days", "17"}),
                "<stdin>:1: the days are given twice: by --days and by --column \"expiry=Expiration\"; give one of "
                "them"},
        Refusal{"days_and_an_expiry_option",
                "type,price,spot,strike,rate,days\n",
                {"--expiry", "2027-01-15"},
                "<stdin>:1: the days are given twice: by the days column and by --expiry; give one of them"},
        Refusal{"an_expiry_without_an_as_of_date",
                "type,price,spot,strike,rate,expiry\n",
                {},
                "<stdin>:1: expiry dates need the date the days are counted from: give --as-of DATE, or an as_of "
                "column"},
        Refusal{"a_symbol_without_an_as_of_date",
                "symbol,price,spot,rate\n",
                {},
                "<stdin>:1: the symbols' expiries need the date the days are counted from: give --as-of DATE, or an "
                "as_of column"},
        Refusal{"an_as_of_date_nothing_counts_from",
                "type,price,spot,strike,rate,days\n",
                {"--as-of", "2027-01-15"},
                "<stdin>:1: --as-of is given, but nothing uses it: the days come from the days column, not from "
                "expiry dates"},
        Refusal{"a_symbol_nothing_needs",
                "c,type,price,spot,strike,rate,days\n",
                {"--column", "symbol=c"},
                "<stdin>:1: --column \"symbol=c\" is given, but nothing uses it: the type, the strike and the days "
                "come from their own columns or options"},
        Refusal{"an_as_of_column_and_option",
                "as_of,expiry,type,price,spot,strike,rate\n",
                {"--as-of", "2027-01-15"},
                "<stdin>:1: as_of is both a column and --as-of; give one of them"},
        Refusal{"an_expiry_before_the_as_of_date",
                "type,price,spot,strike,rate\n",
                {"--expiry", "2027-01-15", "--as-of", "2027-01-16"},
                "--expiry 2027-01-15 is before --as-of 2027-01-16"},
        Refusal{"a_bad_date_option",
                "type,price,spot,strike,rate\n",
                {"--expiry", "2027-02-30", "--as-of", "x"},
                "--expiry \"2027-02-30\" is not a date: February 2027 has 28 days"},
        Refusal{"a_date_option_in_another_order",
                "type,price,spot,strike,rate\n",
                {"--expiry", "15/01/2027", "--as-of", "12/29/2026", "--date-order", "mdy"},
                "--expiry \"15/01/2027\" is not a date: there is no month 15"},
        Refusal{"a_date_option_in_no_order",
                "type,price,spot,strike,rate\n",
                {"--expiry", "01/15/2027", "--as-of", "2026-12-29"},
                "--expiry \"01/15/2027\" has the day and the month in digits before the year, whose order differs "
                "from country to country; write it year first: 2027-01-15, or give --date-order mdy or dmy"},
        Refusal{"an_unknown_date_order",
                "type,price,spot,strike,rate,days\n",
                {"--date-order", "ymd"},
                "--date-order \"ymd\" is not mdy (month/day/year, 01/15/2027) or dmy (day/month/year, "
                "15/01/2027)"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrix::chain
