// The CSV dialect read the same however the input is cut into reads and
// blocks, and written back so that it reads the same again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain/block_reader.h"
#include "chain/csv_reader.h"
#include "memory_io.h"

namespace tavrix::chain {
namespace {

using test::StringInput;

struct Expected {
    std::uint64_t line;
    std::vector<std::string> fields;
    RowFault fault = RowFault::none;
};

struct DialectCase {
    const char* name;
    std::string input;
    char delimiter;
    std::vector<Expected> rows;
};

void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.name; }

class CsvDialect : public ::testing::TestWithParam<DialectCase> {};

std::vector<CsvRecord> Read(const std::string& text, char delimiter, std::size_t blockSize, std::size_t piece)
{
    StringInput input(text, piece);
    return ReadAllRows(input, delimiter, blockSize, 1 << 20);
}

void ExpectRows(const std::vector<CsvRecord>& got, const std::vector<Expected>& want, const std::string& how)
{
    ASSERT_EQ(got.size(), want.size()) << how;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].line, want[i].line) << how << ", row " << i;
        EXPECT_EQ(got[i].fields, want[i].fields) << how << ", row " << i;
        EXPECT_EQ(got[i].fault, want[i].fault) << how << ", row " << i;
    }
}

// However the input is cut into reads and blocks, the rows are the same:
// the cut between blocks has to find row ends across quotes.
TEST_P(CsvDialect, reads_the_same_rows_whatever_the_block_and_read_sizes)
{
    const DialectCase& c = GetParam();
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64 << 10}}) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
            ExpectRows(Read(c.input, c.delimiter, blockSize, piece), c.rows,
                       "block " + std::to_string(blockSize) + ", reads of " + std::to_string(piece));
        }
    }
}

// Writing the rows back and reading them again gives the same fields, with
// no faults: the writer quotes exactly what needs quoting.
TEST_P(CsvDialect, rows_written_back_read_the_same)
{
    const DialectCase& c = GetParam();
    std::string written;
    for (const Expected& row : c.rows) {
        const std::vector<std::string_view> fields(row.fields.begin(), row.fields.end());
        AppendRow(written, fields, c.delimiter);
    }
    const std::vector<CsvRecord> again = Read(written, c.delimiter, 1 << 16, 1 << 20);
    ASSERT_EQ(again.size(), c.rows.size()) << written;
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].fields, c.rows[i].fields) << written;
        EXPECT_EQ(again[i].fault, RowFault::none) << written;
    }
}

const RowFault kAfterQuote = RowFault::textAfterClosingQuote;
const RowFault kOpen = RowFault::quoteLeftOpen;

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvDialect,
    ::testing::Values(
        DialectCase{"plain_lf", "a,b,c\n1,2,3\n", ',', {{1, {"a", "b", "c"}}, {2, {"1", "2", "3"}}}},
        DialectCase{"crlf_and_no_final_line_break", "a,b\r\n1,2", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        DialectCase{"byte_order_mark_is_dropped", "\xEF\xBB\xBFtype,price\ncall,1\n", ',',
                    {{1, {"type", "price"}}, {2, {"call", "1"}}}},
        DialectCase{"blank_lines_are_skipped_but_counted", "\na\n\r\n\nb\n\n", ',', {{2, {"a"}}, {5, {"b"}}}},
        DialectCase{"empty_fields", ",a,,\n", ',', {{1, {"", "a", "", ""}}}},
        DialectCase{"quoted_fields_with_delimiters_and_doubled_quotes",
                    "\"a,b\",\"say \"\"hi\"\"\",\"\"\n", ',', {{1, {"a,b", "say \"hi\"", ""}}}},
        DialectCase{"quoted_line_breaks_keep_line_numbers",
                    "\"two\nlines\",x\r\n\"three\r\n\nlines\",y\nlast,z\n", ',',
                    {{1, {"two\nlines", "x"}}, {3, {"three\r\n\nlines", "y"}}, {6, {"last", "z"}}}},
        DialectCase{"a_lone_quoted_empty_field_is_a_row_not_a_blank_line", "\"\"\nx\n", ',',
                    {{1, {""}}, {2, {"x"}}}},
        DialectCase{"quote_inside_an_unquoted_field_is_a_character", "5\" screen,b\"c\"\n", ',',
                    {{1, {"5\" screen", "b\"c\""}}}},
        DialectCase{"semicolon_delimiter", "a;\"b;c\";1,5\n", ';', {{1, {"a", "b;c", "1,5"}}}},
        DialectCase{"tab_delimiter", "a\tb c\t\"d\te\"\n", '\t', {{1, {"a", "b c", "d\te"}}}},
        DialectCase{"text_after_a_closing_quote_stays_in_its_field", "\"ab\"c\"d,e\nnext\n", ',',
                    {{1, {"abc\"d", "e"}, kAfterQuote}, {2, {"next"}}}},
        DialectCase{"a_quote_left_open_runs_to_the_end", "a,\"b\nc,d\n", ',', {{1, {"a", "b\nc,d\n"}, kOpen}}},
        DialectCase{"carriage_return_inside_an_unquoted_field_is_kept", "a\rb,c\r\r\n", ',',
                    {{1, {"a\rb", "c\r"}}}}),
    [](const ::testing::TestParamInfo<DialectCase>& info) { return std::string(info.param.name); });

TEST(CsvReader, stops_at_a_row_longer_than_the_limit_and_names_its_line)
{
    const std::string text = "a\nb\n\"" + std::string(5000, 'x');
    StringInput input(text, 100);
    try {
        ReadAllRows(input, ',', 64, 4096);
        FAIL() << "no error";
    } catch (const RowTooLong& e) {
        EXPECT_EQ(e.line, 3u);
    }
}

}  // namespace
}  // namespace tavrix::chain
