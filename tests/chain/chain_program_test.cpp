// tavrix-chain as a user meets it: columns, options, bad rows, the messages
// and exit statuses.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "memory_io.h"

namespace tavrix::chain {
namespace {

using namespace std::literals;
using test::kDefaults;
using test::kDefaultsOut;
using test::kHeader;
using test::RunOn;

TEST(ChainProgram, finds_columns_by_name_in_any_order_and_case_and_passes_the_rest_through_as_it_came)
{
    // The line breaks are CR LF, the delimiter is a semicolon, and one header name wanted by the
    // program stands in quotes. The columns ID and Note belong to the user; the program has no use
    // for them but must give them back.
    const test::ProgramResult run = RunOn("Days;ID;STRIKE;Rate;\"Note; quoted\";\"Spot\";Price;TyPe\r\n"
                                          "17;a1;250;0.34;\"keep \"\"this\"\"\";263.95;17.54;C\r\n"
                                          "17;a2;250;0.34;;263.95;17.54;Put\r\n",
                                          {"--delimiter", ";"});
    EXPECT_EQ(run.status, 0);
    // The added columns take the input's delimiter and stand before its CR LF. The quoted fields
    // keep their quotes and doubled quotes, and names and types keep their case.
    EXPECT_EQ(run.output, "Days;ID;STRIKE;Rate;\"Note; quoted\";\"Spot\";Price;TyPe;iv;iv_text;status\r\n"
                          "17;a1;250;0.34;\"keep \"\"this\"\"\";263.95;17.54;C;39.97917175292969;39.98%;ok\r\n"
                          "17;a2;250;0.34;;263.95;17.54;Put;108.24012756347656;108.24%;ok\r\n");
    EXPECT_EQ(run.error, "");
}

TEST(ChainProgram, shared_columns_come_from_options)
{
    // Spot, rate and days hold for every row and are not added as columns: the output has the
    // three input columns and the three added ones. The delimiter is given by the word tab, and
    // the result is that of the same quote with all its columns in the file.
    const test::ProgramResult run = RunOn("strike\ttype\tprice\n250\tcall\t17.54\n",
                                          {"--spot", "263.95", "--rate", "0.34", "--days", "17", "-d", "tab"});
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.output, "strike\ttype\tprice\tiv\tiv_text\tstatus\n250\tcall\t17.54\t" +
                              std::string("39.97917175292969\t39.98%\tok\n"));
}

// An input with its arguments, and the exact text expected on standard error. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores and must differ
// from the others.
struct StopCase {
    const char* name;
    std::string input;
    std::vector<std::string> arguments;
    std::string error;
};

// GoogleTest finds this by the argument's type and uses it to print a parameter. Without it the
// bytes of the struct would be dumped.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class ChainStops : public ::testing::TestWithParam<StopCase> {};

// Mistakes that leave nothing to compute stop the run at once, with one line
// and exit status 2, and nothing but the message is written.
TEST_P(ChainStops, with_one_line_and_status_2)
{
    const StopCase& c = GetParam();
    const test::ProgramResult run = RunOn(c.input, c.arguments);
    EXPECT_EQ(run.status, 2);
    // The whole text is compared, so a second message after the first would fail as well.
    EXPECT_EQ(run.error, c.error);
    // Not even the header may be written, since a reader could take it for the start of a result.
    EXPECT_EQ(run.output, "");
}

// Inputs with zero bytes are written with the sv suffix, because a plain literal would end at the
// first zero. The count of the long header includes its line break: 5 for type and its comma,
// 1048576 for the x's and 1 make 1048582. Of 26 columns the message names the first 16. Where
// blank lines come before the header, the line given is the header's own, such as 3 after two
// blank ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChainStops,
    ::testing::Values(
        StopCase{"missing_column",
                 "type,price,spot,strike,rate\n",
                 {},
                 "tavrix-chain: <stdin>:1: no column named days; the header has 5 columns: \"type\", \"price\", "
                 "\"spot\", \"strike\", \"rate\"; add one, or give --days for every row\n"},
        StopCase{"header_without_the_names",
                 "\n\na,b,c\n1,2,3\n",
                 {},
                 "tavrix-chain: <stdin>:3: no column named type; the header has 3 columns: \"a\", \"b\", \"c\"; add "
                 "one, or give --type for every row\n"},
        StopCase{"many_columns_are_cut_short",
                 "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z\n",
                 {},
                 "tavrix-chain: <stdin>:1: no column named type; the header has 26 columns: \"a\", \"b\", \"c\", "
                 "\"d\", \"e\", \"f\", \"g\", \"h\", \"i\", \"j\", \"k\", \"l\", \"m\", \"n\", \"o\", \"p\", "
                 "\u2026; add one, or give --type for every row\n"},
        StopCase{"wrong_delimiter",
                 "type;price;spot;strike;rate;days;symbol;expiry\ncall;1;2;3;4;5;x;y\n",
                 {},
                 "tavrix-chain: <stdin>:1: no column named type; the header has 1 column: "
                 "\"type;price;spot;strike;rate;days;symbol;\u2026\" \u2014 is the delimiter ';'? (--delimiter ';')\n"},
        StopCase{"tab_for_a_comma",
                 "type\tprice\tspot\tstrike\trate\tdays\n",
                 {},
                 "tavrix-chain: <stdin>:1: no column named type; the header has 1 column: "
                 "\"type\\tprice\\tspot\\tstrike\\trate\\tdays\" \u2014 is the delimiter a tab? (--delimiter tab)\n"},
        StopCase{"comma_for_a_semicolon",
                 "type,price,spot,strike,rate,days\n",
                 {"-d", ";"},
                 "tavrix-chain: <stdin>:1: no column named type; the header has 1 column: "
                 "\"type,price,spot,strike,rate,days\" \u2014 is the delimiter ','? (--delimiter ',')\n"},
        StopCase{"utf16",
                 std::string("\xFF\xFEt\0y\0p\0e\0,\0p\0r\0i\0c\0e\0\r\0\n\0"sv),
                 {},
                 "tavrix-chain: <stdin>:1: the input is UTF-16 text (it starts with a UTF-16 byte-order mark); "
                 "tavrix-chain reads UTF-8, which iconv -f UTF-16 -t UTF-8 makes of it\n"},
        // UTF-32's mark starts as UTF-16's does, and iconv -f UTF-16 would
        // make nothing readable of it.
        StopCase{"utf32_little_endian",
                 std::string("\xFF\xFE\0\0t\0\0\0y\0\0\0p\0\0\0e\0\0\0\n\0\0\0"sv),
                 {},
                 "tavrix-chain: <stdin>:1: the input is UTF-32 text (it starts with a UTF-32 byte-order mark); "
                 "tavrix-chain reads UTF-8, which iconv -f UTF-32 -t UTF-8 makes of it\n"},
        StopCase{"utf32_big_endian",
                 std::string("\0\0\xFE\xFF\0\0\0t\0\0\0y\0\0\0p\0\0\0e\0\0\0\n"sv),
                 {},
                 "tavrix-chain: <stdin>:1: the input is UTF-32 text (it starts with a UTF-32 byte-order mark); "
                 "tavrix-chain reads UTF-8, which iconv -f UTF-32 -t UTF-8 makes of it\n"},
        // Without a mark, the zero bytes' places tell the width and the
        // byte order, which iconv must then be told.
        StopCase{"utf16_little_endian_without_a_mark",
                 std::string("t\0y\0p\0e\0,\0p\0r\0i\0c\0e\0\r\0\n\0"sv),
                 {},
                 "tavrix-chain: <stdin>:1: the input is likely UTF-16 text without a byte-order mark (every other "
                 "byte of the header is 0); tavrix-chain reads UTF-8, which iconv -f UTF-16LE -t UTF-8 makes of it\n"},
        StopCase{"utf16_big_endian_without_a_mark",
                 std::string("\0t\0y\0p\0\xE9\0,\0p\0r\0i\0c\0e\0\n"sv),
                 {},
                 "tavrix-chain: <stdin>:1: the input is likely UTF-16 text without a byte-order mark (every other "
                 "byte of the header is 0); tavrix-chain reads UTF-8, which iconv -f UTF-16BE -t UTF-8 makes of it\n"},
        StopCase{"utf32_little_endian_without_a_mark",
                 std::string("t\0\0\0y\0\0\0p\0\0\0e\0\0\0,\0\0\0x\0\0\0\n\0\0\0"sv),
                 {},
                 "tavrix-chain: <stdin>:1: the input is likely UTF-32 text without a byte-order mark (three of every "
                 "four bytes of the header are 0); tavrix-chain reads UTF-8, which iconv -f UTF-32LE -t UTF-8 makes "
                 "of it\n"},
        StopCase{"stray_bytes_and_quotes_in_the_header",
                 std::string("type,pr\0ice,\"sp\"\"ot\",strike,rate,days\n"sv),
                 {},
                 "tavrix-chain: <stdin>:1: no column named price; the header has 6 columns: \"type\", "
                 "\"pr\\x00ice\", \"sp\\\"ot\", \"strike\", \"rate\", \"days\"; add one, or give --price for every "
                 "row\n"},
        StopCase{"header_too_long",
                 "type," + std::string(1 << 20, 'x') + "\n",
                 {},
                 "tavrix-chain: <stdin>:1: the header row runs on for 1.0 MiB (1048582 bytes), more than the 1 MiB "
                 "a row may have\n"},
        // However short the file: the rows after the header are inside its
        // quote, as they are in a file too long for the row to be held.
        StopCase{"header_quote_left_open",
                 "type,price,spot,strike,rate,days,\"note\n" + kDefaults,
                 {"--strict"},
                 "tavrix-chain: <stdin>:1: a quoted field is not closed before the end of the input\n"},
        StopCase{"header_quote_left_open_after_blank_lines",
                 "\n\n\"type,price\n" + kDefaults + kDefaults,
                 {},
                 "tavrix-chain: <stdin>:3: a quoted field is not closed before the end of the input\n"},
        StopCase{"option_and_column",
                 kHeader + kDefaults,
                 {"--spot", "100"},
                 "tavrix-chain: <stdin>:1: spot is both a column and --spot; give one of them\n"},
        StopCase{"column_twice",
                 "type,price,spot,strike,rate,days,Spot\n",
                 {},
                 "tavrix-chain: <stdin>:1: the header has two columns named spot\n"},
        StopCase{"bad_option_value",
                 "type,price,spot,strike,rate\n",
                 {"--days", "5001"},
                 "tavrix-chain: --days 5001 is outside 0 to 5000\n"},
        StopCase{"empty_input",
                 "\n\r\n",
                 {},
                 "tavrix-chain: <stdin>: no header row; the first row must name the "
                 "columns\n"},
        StopCase{"unreadable_file",
                 "",
                 {"/nonexistent/chain.csv"},
                 "tavrix-chain: cannot open /nonexistent/chain.csv: No such file or directory\n"},
        // The output is checked before the input is read: these inputs would
        // fail later, with another message.
        StopCase{
            "output_without_a_name", "", {"-o", ""}, "tavrix-chain: -o needs a file name, or - for standard output\n"},
        StopCase{"output_is_a_folder", "", {"-o", "."}, "tavrix-chain: cannot write .: Is a directory\n"},
        StopCase{"output_folder_missing",
                 "",
                 {"-o", "/nonexistent/out.csv", "/nonexistent/chain.csv"},
                 "tavrix-chain: cannot write /nonexistent/out.csv: there is no folder /nonexistent/\n"},
        StopCase{"bad_delimiter",
                 "",
                 {"-d", "\""},
                 "--delimiter: one character other than a quote or a line break, or tab\n"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// One bad row with the line and the reason it must be reported with. The row brings its own line
// break, since the test puts another row straight after it.
struct BadRow {
    const char* name;
    std::string row;  // after the header line and one good row
    std::uint64_t line;
    // The reason as it reads on standard error; the test adds the CSV quoting that the status
    // column needs.
    std::string reason;
};

// Prints the name alone, as one of the rows is longer than 1 MiB.
void PrintTo(const BadRow& c, std::ostream* os) { *os << c.name; }

class ChainBadRows : public ::testing::TestWithParam<BadRow> {};

// A bad row is written with empty iv and iv_text and the reason as its
// status, reported on standard error with its line, and counted at the end;
// the run goes on and ends with status 0.
TEST_P(ChainBadRows, are_reported_in_their_row_and_on_standard_error)
{
    const BadRow& c = GetParam();
    // The good row in front has a line break inside its quoted note, so a count of rows instead of
    // lines would give 3 for the bad row, not 4. The good row behind shows that the run goes on.
    const std::string input = "note," + kHeader + "\"first\nrow\"," + kDefaults + c.row + "x," + kDefaults;
    const test::ProgramResult run = RunOn(input, {});
    EXPECT_EQ(run.status, 0);
    // There are three rows without the header, of which one is bad. The closing count comes after
    // the row's own message.
    EXPECT_EQ(run.error, "<stdin>:" + std::to_string(c.line) + ": " + c.reason +
                             "\ntavrix-chain: 1 of 3 rows could not be read; their status says why\n");
    // This splits at each line break, including those inside quoted fields, so the lines are not
    // rows. Only the last one is looked at, and that row has no break inside it.
    std::istringstream lines(run.output);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    // Guards the call of back() below, which needs a line to be there.
    ASSERT_GE(all.size(), 4u);
    // The row after the bad one is solved as if nothing had happened, even where the bad one was
    // too long to hold.
    EXPECT_EQ(all.back(), "x," + kDefaults.substr(0, kDefaults.size() - 1) + "," + kDefaultsOut);
    std::string status = "error: " + c.reason;
    // A reason with a comma or a quote must be quoted to stay one field. For example, strike "abc"
    // is not a number becomes "error: strike ""abc"" is not a number" in the output. Line breaks
    // need no test here, as the reasons show them escaped, as \n.
    if (status.find_first_of(",\"") != std::string::npos) {
        std::string quoted = "\"";
        for (char ch : status)
            quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        status = quoted + "\"";
    }
    // The three commas end the last input column and enclose the empty iv and iv_text. The line
    // break after the status shows that nothing follows it.
    EXPECT_NE(run.output.find(",,," + status + "\n"), std::string::npos) << run.output;
}

// The long number is 1e-401 times 1e800, so 1e399: more than a double holds, yet it is reported as
// out of range, with its text cut after 40 characters, while 1e999 is called not finite. The row
// too long has 13 bytes on either side of its 1048576 nines, 1048602 in all. Where several fields
// are bad, the leftmost is the one named, whatever is wrong further on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChainBadRows,
    ::testing::Values(
        BadRow{"not_a_number", "b,call,17.54,263.95,abc,0.34,17\n", 4, "strike \"abc\" is not a number"},
        BadRow{"trailing_text", "b,call,17.54,263.95,12abc,0.34,17\n", 4, "strike \"12abc\" is not a number"},
        BadRow{"decimal_comma", "b,call,\"17,54\",263.95,250,0.34,17\n", 4, "price \"17,54\" is not a number"},
        BadRow{"hexadecimal", "b,call,0x1A,263.95,250,0.34,17\n", 4, "price \"0x1A\" is not a number"},
        BadRow{"infinity_word", "b,call,inf,263.95,250,0.34,17\n", 4, "price \"inf\" is not a number"},
        BadRow{"nan_word", "b,call,17.54,nan,250,0.34,17\n", 4, "spot \"nan\" is not a number"},
        BadRow{"empty_field", "b,call,,263.95,250,0.34,17\n", 4, "price \"\" is not a number"},
        BadRow{"space_around_a_number", "b,call,17.54, 263.95,250,0.34,17\n", 4, "spot \" 263.95\" is not a number"},
        BadRow{"price_too_large_for_a_double", "b,call,1e999,263.95,250,0.34,17\n", 4,
               "price 1e999 is not a finite number"},
        BadRow{"days_out_of_range", "b,put,17.54,263.95,250,0.34,5001\n", 4, "days 5001 is outside 0 to 5000"},
        BadRow{"negative_days", "b,put,17.54,263.95,250,0.34,-1\n", 4, "days -1 is outside 0 to 5000"},
        BadRow{"rate_out_of_range", "b,put,17.54,263.95,250,100.5,17\n", 4, "rate 100.5 is outside 0 to 100"},
        BadRow{"spot_out_of_range", "b,put,17.54,100001,250,0.34,17\n", 4, "spot 100001 is outside 0 to 100000"},
        BadRow{"strike_negative", "b,put,17.54,263.95,-1,0.34,17\n", 4, "strike -1 is outside 0 to 100000"},
        BadRow{"bad_type", "b,straddle,17.54,263.95,250,0.34,17\n", 4, "type \"straddle\" is not call, put, c or p"},
        BadRow{"leftmost_bad_field_first", "b,call,x,y,z,0.34,17\n", 4, "price \"x\" is not a number"},
        BadRow{"too_few_fields", "b,call,17.54\n", 4, "the row has 3 fields, the header 7"},
        BadRow{"too_many_fields", "b,call,17.54,263.95,250,0.34,17,extra\n", 4, "the row has 8 fields, the header 7"},
        BadRow{"quoted_field_spanning_lines_reports_its_first_line", "\"b\n\nc\",call,17.54,263.95,x,0.34,17\n", 4,
               "strike \"x\" is not a number"},
        BadRow{"control_characters_are_escaped", "b,call,\"1\n7\",263.95,250,0.34,17\n", 4,
               "price \"1\\n7\" is not a number"},
        BadRow{"quotes_and_backslashes_are_escaped", "b,call,\"9\"\"8\\O\",263.95,250,0.34,17\n", 4,
               "price \"9\\\"8\\\\O\" is not a number"},
        BadRow{"long_number_past_the_range", "b,call,17.54,0." + std::string(400, '0') + "1e800,250,0.34,17\n", 4,
               "spot 0." + std::string(38, '0') + "\u2026 is outside 0 to 100000"},
        BadRow{"row_too_long", "b,call,17.54," + std::string(1 << 20, '9') + ",250,0.34,17\n", 4,
               "the row runs on for 1.0 MiB (1048602 bytes), more than the 1 MiB a row may have"},

        BadRow{"text_after_closing_quote", "\"b\"c,call,17.54,263.95,250,0.34,17\n", 4,
               "a quoted field has text after its closing quote"},
        // Files joined together leave a byte-order mark inside a row, which
        // would show as nothing.
        BadRow{"byte_order_mark_inside_a_row_is_shown",
               "b,\xEF\xBB\xBF"
               "call,17.54,263.95,250,0.34,17\n",
               4, "type \"\\uFEFFcall\" is not call, put, c or p"},
        BadRow{"no_break_space_is_shown", "b,call,\"17.54\xC2\xA0\",263.95,250,0.34,17\n", 4,
               "price \"17.54\\u00A0\" is not a number"}),
    [](const ::testing::TestParamInfo<BadRow>& info) { return std::string(info.param.name); });

TEST(ChainProgram, rows_after_a_quoted_line_break_keep_their_physical_line_numbers)
{
    const test::ProgramResult run =
        RunOn("note," + kHeader + "\n\"a\r\nb\"," + kDefaults + "\n\nc,call,1,2,bad,0.34,17\n", {"-q"});
    EXPECT_EQ(run.status, 0);
    // Quiet leaves out the closing count, but the message for the row itself still comes.
    EXPECT_EQ(run.error, "<stdin>:7: strike \"bad\" is not a number\n");
}

TEST(ChainProgram, a_quote_left_open_is_an_error_row_that_ends_the_input)
{
    // The quote opens in the second field and nothing closes it, so the delimiters and the line
    // break after it belong to that field.
    const test::ProgramResult run = RunOn(kHeader + kDefaults + "call,\"17.54,263.95,250,0.34,17\n", {"-q"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "<stdin>:3: a quoted field is not closed before the end of the input\n");
    // The field comes back with its line break and a closing quote added, or whatever is appended
    // would be read as part of it. Seven commas follow: four for the columns the row lacks, and
    // three that lead through the empty iv and iv_text to the status.
    EXPECT_NE(run.output.find("call,\"17.54,263.95,250,0.34,17\n\",,,,,,,error: a quoted field"), std::string::npos)
        << run.output;
}

TEST(ChainProgram, a_quote_left_open_in_a_row_too_long_to_hold_is_still_that_error)
{
    // Three MiB of nines is more than a row may have, and the good row at the end lies inside the
    // open quote. The open quote is the fault to report, not the length, since it is what made the
    // row run on.
    const test::ProgramResult run =
        RunOn(kHeader + kDefaults + "call,\"17.54," + std::string(3 << 20, '9') + "\n" + kDefaults, {});
    EXPECT_EQ(run.status, 0);
    // Two rows are counted, not three: what follows the quote is part of the bad row.
    EXPECT_EQ(run.error, "<stdin>:3: a quoted field is not closed before the end of the input\n"
                         "tavrix-chain: 1 of 2 rows could not be read; their status says why\n");
    // A row too long to hold cannot be given back, so its six columns are empty. With iv and
    // iv_text that makes eight commas before the status.
    EXPECT_TRUE(run.output.ends_with(kDefaultsOut + "\n,,,,,,,,error: a quoted field is not closed before the end "
                                                    "of the input\n"))
        << run.output;
}

// A row with a quoting fault goes back with each field as it was typed
// ("ca"ll, not call), padded or cut to the header's number of fields; only
// a quote never closed is closed.
TEST(ChainProgram, rows_with_quoting_faults_come_back_as_they_were_typed)
{
    // The first row has the header's six fields. The second has four, one with a comma inside its
    // quotes and one that is an empty pair of quotes. The third has eight. In the last, the
    // doubled quote after open stands for a quote within the field, so that field runs to the end
    // of the input.
    const test::ProgramResult run =
        RunOn(kHeader + "\"ca\"ll,17.54,263.95,250,0.34,17\n" + "\"c\"\"a\"ll,\"1,7\"x,\"\",250\n" +
                  "\"ca\"ll,17.54,263.95,250,0.34,17,\"x\"y,z\n" + "a,\"b\"c,\"open,\"\",d\n",
              {"-q"});
    EXPECT_EQ(run.status, 0);
    // What follows the input columns of each of these rows: empty iv and iv_text, then the reason.
    const std::string failed = ",,,error: a quoted field has text after its closing quote\n";
    // The row of four fields is filled up with two empty ones, and the row of eight loses its last
    // two. The last row has both faults: it gets the closing quote it lacks and three empty
    // fields, and is reported for the text after its earlier quote.
    EXPECT_EQ(run.output, "type,price,spot,strike,rate,days,iv,iv_text,status\n"
                          "\"ca\"ll,17.54,263.95,250,0.34,17" +
                              failed + "\"c\"\"a\"ll,\"1,7\"x,\"\",250,," + failed +
                              "\"ca\"ll,17.54,263.95,250,0.34,17" + failed + "a,\"b\"c,\"open,\"\",d\n\",,," + failed);
}

TEST(ChainProgram, reads_cr_line_ends_as_rows)
{
    // No line feed occurs in this input, so CR alone must end the rows. The first CR of the pair
    // ends the good row and the second makes a blank line, while the one between a and b is inside
    // quotes and belongs to the field.
    const test::ProgramResult run =
        RunOn("id,type,price,spot,strike,rate,days\r\"a\rb\"," + kDefaults.substr(0, kDefaults.size() - 1) +
                  "\r\rc,put,17.54,263.95,250,0.34,x\r",
              {});
    EXPECT_EQ(run.status, 0);
    // Rows are written with a line feed although they were read with CR; the CR inside the quoted
    // field stays as it was.
    EXPECT_EQ(run.output, "id,type,price,spot,strike,rate,days,iv,iv_text,status\n\"a\rb\"," +
                              kDefaults.substr(0, kDefaults.size() - 1) + "," + kDefaultsOut +
                              "\nc,put,17.54,263.95,250,0.34,x,,,\"error: days \"\"x\"\" is not a number\"\n");
    EXPECT_EQ(run.error, "<stdin>:5: days \"x\" is not a number\n"
                         "tavrix-chain: 1 of 2 rows could not be read; their status says why\n");
}

// However many digits a number has, it is read to the nearest double:
// 0.000…01754e402 is 17.54.
TEST(ChainProgram, reads_a_long_number_exactly)
{
    // The digits 1754 start at the 401st decimal place, so they stand for 0.1754 times 10 to the
    // -400th, and e402 makes that 17.54. Converting the digits first and applying the exponent
    // after would give 0, since a double holds nothing so small.
    const std::string price = "0." + std::string(400, '0') + "1754e402";
    const test::ProgramResult run = RunOn(kHeader + "call," + price + ",263.95,250,0.34,17\n", {});
    EXPECT_EQ(run.status, 0) << run.error;
    // The price goes back with all its digits as typed, and the results are to the bit those of a
    // plain 17.54.
    EXPECT_EQ(run.output, "type,price,spot,strike,rate,days,iv,iv_text,status\ncall," + price + ",263.95,250,0.34,17," +
                              kDefaultsOut + "\n");
}

// A file whose every row fails tells why on its first rows, but --quiet
// does not give a line to each of them: their status columns say it.
TEST(ChainProgram, quiet_reports_the_first_ten_bad_rows_and_then_says_there_are_more)
{
    std::string input = kHeader;
    std::string tenLines;
    for (int row = 0; row < 30; ++row) {
        input += row == 15 ? kDefaults : "call,x,263.95,250,0.34,17\n";
        if (row < 10)
            tenLines += "<stdin>:" + std::to_string(row + 2) + ": price \"x\" is not a number\n";
    }
    // A bad row is 26 bytes, so 64 bytes have room for two, and the first ten are spread over
    // several blocks; at 1 << 17 the whole input fits in one. The limit of ten must count for the
    // run and not for each block.
    for (const std::size_t blockSize : {std::size_t{64}, std::size_t{1} << 17}) {
        const std::string block = std::to_string(blockSize);
        const test::ProgramResult quiet = RunOn(input, {"-q", "--block-size", block});
        EXPECT_EQ(quiet.status, 0);
        // The closing line does not say how many more there are, and comes once however many
        // blocks had bad rows.
        EXPECT_EQ(quiet.error, tenLines + "tavrix-chain: more rows could not be read, which --quiet does not report; "
                                          "their status says why\n");
        const test::ProgramResult loud = RunOn(input, {"--block-size", block});
        // Quiet changes what is said on standard error, not the rows or their statuses.
        EXPECT_EQ(loud.output, quiet.output);
        EXPECT_TRUE(loud.error.starts_with(tenLines + "<stdin>:12: price \"x\" is not a number\n")) << loud.error;
        EXPECT_TRUE(loud.error.ends_with("<stdin>:31: price \"x\" is not a number\n"
                                         "tavrix-chain: 29 of 30 rows could not be read; their status says why\n"))
            << loud.error;
    }
}

TEST(ChainProgram, strict_stops_at_the_first_bad_row_with_status_1)
{
    // 5000.5 is just over the limit of 5000 and a good row follows, so the test would notice a run
    // that went on past the bad one.
    const test::ProgramResult run = RunOn(kHeader + kDefaults + "call,1,2,3,4,5000.5\n" + kDefaults, {"--strict"});
    EXPECT_EQ(run.status, 1);
    // The bad row's message is the whole of it: no closing count follows, as the rows after were
    // not looked at.
    EXPECT_EQ(run.error, "<stdin>:3: days 5000.5 is outside 0 to 5000\n");
    // What came before the bad row is written in full. The bad row itself is not, not even with
    // its reason as the status.
    EXPECT_EQ(run.output, "type,price,spot,strike,rate,days,iv,iv_text,status\n" +
                              kDefaults.substr(0, kDefaults.size() - 1) + "," + kDefaultsOut + "\n");
}

// Its own output as input: the added columns come again, said once; a
// column that only looks like one (another case) is the file's own.
TEST(ChainProgram, an_input_that_already_has_an_added_column_is_solved_and_said_to_have_it_twice)
{
    // Written out here rather than taken from a first run, so that a change in the output shows in
    // this test too.
    const std::string once = "type,price,spot,strike,rate,days,iv,iv_text,status\n" +
                             kDefaults.substr(0, kDefaults.size() - 1) + "," + kDefaultsOut + "\n";
    const test::ProgramResult again = RunOn(once, {});
    EXPECT_EQ(again.status, 0);
    // The six columns are still found by name, and the earlier iv, iv_text and status pass through
    // like any others, with the same three results after them.
    EXPECT_EQ(again.output, "type,price,spot,strike,rate,days,iv,iv_text,status,iv,iv_text,status\n" +
                                kDefaults.substr(0, kDefaults.size() - 1) + "," + kDefaultsOut + "," + kDefaultsOut +
                                "\n");
    // Three names are repeated, but the message gives the first alone and comes once.
    EXPECT_EQ(again.error, "tavrix-chain: <stdin>:1: the header already has a column named iv, a name tavrix-chain "
                           "adds: the output has two (is the input tavrix-chain's own output?)\n");
    // The note is advice and not an error, so quiet drops it.
    EXPECT_EQ(RunOn(once, {"-q"}).error, "");
    // With several quotes the added names end in the quote's.
    const test::ProgramResult quotes = RunOn("type,bid,ask,spot,strike,rate,days,status_ask\n", {"--quote", "bid,ask"});
    EXPECT_EQ(quotes.error, "tavrix-chain: <stdin>:1: the header already has a column named status_ask, a name "
                            "tavrix-chain adds: the output has two (is the input tavrix-chain's own output?)\n");
    // With a single price the added names are iv, iv_text and status, compared with their case.
    // Status and IV differ in case, and iv_bid and status_price2 are names that only a run with
    // several quotes could add, so nothing is said.
    for (const std::string header :
         {"type,price,spot,strike,rate,days,Status,IV\n", "type,price,spot,strike,rate,days,iv_bid,status_price2\n"}) {
        // The a and b fill the two columns of the user's own, without which the row would be bad
        // for having too few fields.
        const test::ProgramResult own = RunOn(header + kDefaults.substr(0, kDefaults.size() - 1) + ",a,b\n", {});
        EXPECT_EQ(own.status, 0) << header;
        EXPECT_EQ(own.error, "") << header;
    }
}

TEST(ChainProgram, header_only_gives_header_only_and_help_and_version_go_to_standard_output)
{
    // An input without rows is a valid one: the output names its columns and stops there, with
    // status 0.
    const test::ProgramResult empty = RunOn(kHeader, {});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.output, "type,price,spot,strike,rate,days,iv,iv_text,status\n");

    const test::ProgramResult version = RunOn("", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "tavrix-chain 1.0.0.1\n");

    const test::ProgramResult help = RunOn("", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("below_range  the price is below the option's value at zero volatility"),
              std::string::npos);
    EXPECT_NE(help.output.find("--strict"), std::string::npos);

    // Only the mistaken name is looked for here; the full wording is checked in the next test.
    const test::ProgramResult unknown = RunOn("", {"--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.error.find("frobnicate"), std::string::npos);
}

// The option parser's complaints read like the program's others: one line,
// its name first, and where to look.
TEST(ChainProgram, option_mistakes_are_one_line_that_points_to_the_help)
{
    // Two input files are one too many, and the second is the one named. For -o the message uses
    // the long name, --output.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate"}, "the following argument was not expected: --frobnicate"},
        {{"a.csv", "b.csv"}, "the following argument was not expected: b.csv"},
        {{"--spot"}, "--spot: 1 required NUMBER missing"},
        {{"-o"}, "--output: 1 required FILE missing"},
    };
    for (const auto& [arguments, message] : cases) {
        // The input is a good one, so the status and the empty output come from the arguments
        // alone.
        const test::ProgramResult run = RunOn(kHeader + kDefaults, arguments);
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_EQ(run.error, "tavrix-chain: " + message + " (tavrix-chain --help lists the options)\n");
        EXPECT_EQ(run.output, "");
    }
}

// Numbers are read and written the same whatever the user's locale.
TEST(ChainProgram, output_does_not_depend_on_the_locale)
{
#ifdef _WIN32
    const char* german = "de-DE";
#else
    // Windows and the POSIX systems name the same locale differently.
    const char* german = "de_DE.UTF-8";
#endif
    // The numbers include an exponent, decimals in most columns and a bad row, so that reading,
    // writing and the messages are all compared.
    const std::string input = kHeader + kDefaults + "put,1e-5,1000.5,999.25,2.5,0.5\n" + "call,1.5,2,3,4,x\n";
    // Run before the locale is changed, as the measure for the second run.
    const test::ProgramResult inC = RunOn(input, {});
    // Copied into a string, because a later call of setlocale may overwrite the text its result
    // points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A machine without this locale fails the test here, where going on would compare two runs in
    // the same locale and prove nothing.
    ASSERT_NE(std::setlocale(LC_ALL, german), nullptr) << "cannot set locale " << german;
    // The comma is what would upset the numbers: were it not in force, the second run would test
    // nothing new.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const test::ProgramResult inGerman = RunOn(input, {});
    // The locale belongs to the whole process, so it is put back before the results are compared
    // and later tests run in the one they expect.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(inGerman.output, inC.output);
    EXPECT_EQ(inGerman.error, inC.error);
    // Two runs that were wrong in the same way would still be equal, so the known result is looked
    // for as well.
    EXPECT_NE(inC.output.find(kDefaultsOut), std::string::npos);
}

}  // namespace
}  // namespace tavrix::chain
