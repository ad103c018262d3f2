// The CSV dialect read the same however the input is cut into reads and
// blocks, and written back so that it reads the same again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chain/reader/block_reader.h"
#include "chain/reader/csv_reader.h"
#include "memory_io.h"

namespace tavrix::chain {
namespace {

using test::StringInput;

// One row the reader is expected to give. The line is where the row starts, counted from 1. Since
// fault and skippedLength have defaults, a row without a fault is listed as just its line and
// fields, as in {1, {"a", "b"}}.
struct Expected {
    std::uint64_t line;
    std::vector<std::string> fields;
    RowFault fault = RowFault::none;
    std::uint64_t skippedLength = 0;  // for a row too long to hold
};

// One input with the rows it must give. The limit comes last and defaults to 1 MiB, far above
// these inputs, so only the cases about long rows set it.
struct DialectCase {
    const char* name;
    std::string input;
    char delimiter;
    std::vector<Expected> rows;
    std::size_t maxRowSize = 1 << 20;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DialectCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.name; }

class CsvDialect : public ::testing::TestWithParam<DialectCase> {};

// The piece size caps what one read returns, while the block size goes to the reader, so the two
// kinds of cut vary independently.
std::vector<CsvRecord> Read(const std::string& text, char delimiter, std::size_t blockSize, std::size_t piece,
                            std::size_t maxRowSize = 1 << 20)
{
    StringInput input(text, piece);
    return ReadAllRows(input, delimiter, blockSize, maxRowSize);
}

void ExpectRows(const std::vector<CsvRecord>& got, const std::vector<Expected>& want, const std::string& how)
{
    // Stops before the loop indexes past the end of got. A fatal assertion returns from this
    // helper only, so the caller still goes on to its next pair of sizes.
    ASSERT_EQ(got.size(), want.size()) << how;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].line, want[i].line) << how << ", row " << i;
        EXPECT_EQ(got[i].fields, want[i].fields) << how << ", row " << i;
        EXPECT_EQ(got[i].fault, want[i].fault) << how << ", row " << i;
        EXPECT_EQ(got[i].skippedLength, want[i].skippedLength) << how << ", row " << i;
    }
}

// However the input is cut into reads and blocks, the rows are the same:
// the cut between blocks has to find row ends across quotes.
TEST_P(CsvDialect, reads_the_same_rows_whatever_the_block_and_read_sizes)
{
    const DialectCase& c = GetParam();
    // One byte is less than any row with its line end, so blocks must grow to hold a row; 64 KiB
    // takes each whole input at once.
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64 << 10}}) {
        // With reads of one byte, a CR and its LF, the two halves of a doubled quote and the bytes
        // of the byte order mark each arrive separately.
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
            // The case's own limit is passed at each block size, so a 43-byte row with a limit of
            // 32 must be skipped even when a 64 KiB block could hold it.
            ExpectRows(Read(c.input, c.delimiter, blockSize, piece, c.maxRowSize), c.rows,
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
    std::vector<Expected> kept;
    for (const Expected& row : c.rows) {
        // A skipped row has no fields to write. A row with a fault but no skipped length is kept:
        // its fields are written as they were read, and must come back without the fault.
        if (row.skippedLength > 0)
            continue;
        // The views point into the strings of the case, which outlive the call.
        const std::vector<std::string_view> fields(row.fields.begin(), row.fields.end());
        AppendRow(written, fields, c.delimiter);
        kept.push_back(row);
    }
    const std::vector<CsvRecord> again = Read(written, c.delimiter, 1 << 16, 1 << 20);
    ASSERT_EQ(again.size(), kept.size()) << written;
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].fields, kept[i].fields) << written;
        EXPECT_EQ(again[i].fault, RowFault::none) << written;
    }
}

const RowFault kAfterQuote = RowFault::textAfterClosingQuote;
const RowFault kOpen = RowFault::quoteLeftOpen;
const RowFault kTooLong = RowFault::rowTooLong;

const std::string kLong(40, 'x');  // longer than the 32 bytes the cases with a limit allow

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvDialect,
    ::testing::Values(
        DialectCase{"plain_lf", "a,b,c\n1,2,3\n", ',', {{1, {"a", "b", "c"}}, {2, {"1", "2", "3"}}}},
        DialectCase{"crlf_and_no_final_line_break", "a,b\r\n1,2", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        DialectCase{"byte_order_mark_is_dropped",
                    "\xEF\xBB\xBFtype,price\ncall,1\n",
                    ',',
                    {{1, {"type", "price"}}, {2, {"call", "1"}}}},
        DialectCase{"blank_lines_are_skipped_but_counted", "\na\n\r\n\nb\n\n", ',', {{2, {"a"}}, {5, {"b"}}}},
        DialectCase{"empty_fields", ",a,,\n", ',', {{1, {"", "a", "", ""}}}},
        DialectCase{"quoted_fields_with_delimiters_and_doubled_quotes",
                    "\"a,b\",\"say \"\"hi\"\"\",\"\"\n",
                    ',',
                    {{1, {"a,b", "say \"hi\"", ""}}}},
        DialectCase{"quoted_line_breaks_keep_line_numbers",
                    "\"two\nlines\",x\r\n\"three\r\n\nlines\",y\nlast,z\n",
                    ',',
                    {{1, {"two\nlines", "x"}}, {3, {"three\r\n\nlines", "y"}}, {6, {"last", "z"}}}},
        DialectCase{"a_lone_quoted_empty_field_is_a_row_not_a_blank_line", "\"\"\nx\n", ',', {{1, {""}}, {2, {"x"}}}},
        DialectCase{"quote_inside_an_unquoted_field_is_a_character",
                    "5\" screen,b\"c\"\n",
                    ',',
                    {{1, {"5\" screen", "b\"c\""}}}},
        DialectCase{"semicolon_delimiter", "a;\"b;c\";1,5\n", ';', {{1, {"a", "b;c", "1,5"}}}},
        DialectCase{"tab_delimiter", "a\tb c\t\"d\te\"\n", '\t', {{1, {"a", "b c", "d\te"}}}},
        DialectCase{"text_after_a_closing_quote_stays_in_its_field",
                    "\"ab\"c\"d,e\nnext\n",
                    ',',
                    {{1, {"abc\"d", "e"}, kAfterQuote}, {2, {"next"}}}},
        DialectCase{"a_quote_left_open_runs_to_the_end", "a,\"b\nc,d\n", ',', {{1, {"a", "b\nc,d\n"}, kOpen}}},
        DialectCase{"cr_line_ends", "a,b\r1,2\r\r3,4", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}, {4, {"3", "4"}}}},
        DialectCase{"cr_line_ends_keep_quoted_line_breaks",
                    "\"x\ry\",1\r\"\r\n\",2\rz,3\r",
                    ',',
                    {{1, {"x\ry", "1"}}, {3, {"\r\n", "2"}}, {5, {"z", "3"}}}},
        DialectCase{
            "a_lone_cr_ends_a_row_in_any_file", "a\rb,c\r\r\nd\n", ',', {{1, {"a"}}, {2, {"b", "c"}}, {4, {"d"}}}},
        DialectCase{"a_row_too_long_is_skipped_and_the_rows_after_it_read",
                    "a\n" + kLong + ",y\nb,c\n",
                    ',',
                    {{1, {"a"}}, {2, {}, kTooLong, 43}, {3, {"b", "c"}}},
                    32},
        DialectCase{"a_row_too_long_keeps_the_line_numbers_of_its_quoted_line_breaks",
                    "a\r\n\"" + kLong + "\n\r\n\r\",\"\"\"\"\r\nb\n",
                    ',',
                    {{1, {"a"}}, {2, {}, kTooLong, 53}, {6, {"b"}}},
                    32},
        DialectCase{"a_row_too_long_at_the_end_without_a_line_end",
                    "a\n" + kLong,
                    ',',
                    {{1, {"a"}}, {2, {}, kTooLong, 40}},
                    32},
        DialectCase{"a_row_too_long_ended_by_a_lone_cr",
                    "a\r" + kLong + "\rb\r",
                    ',',
                    {{1, {"a"}}, {2, {}, kTooLong, 41}, {3, {"b"}}},
                    32},
        DialectCase{"a_row_at_the_limit_is_read",
                    "a\n" + std::string(31, 'x') + "\n",
                    ',',
                    {{1, {"a"}}, {2, {std::string(31, 'x')}}},
                    32},
        DialectCase{"a_quote_left_open_in_a_long_row_is_that_fault",
                    "a\n\"" + kLong + "\n",
                    ',',
                    {{1, {"a"}}, {2, {}, kOpen, 42}},
                    32}),
    [](const ::testing::TestParamInfo<DialectCase>& info) { return std::string(info.param.name); });

// A row far longer than the limit is followed to its end in pieces, never
// held: neither the blocks nor the reads grow with it.
class LargestRead : public StringInput {
public:
    using StringInput::StringInput;
    // Records the size asked for, not the size returned: the base class never returns more than
    // its piece, so only the request shows how large the caller's buffer has become.
    std::size_t Read(char* buffer, std::size_t size) override
    {
        largest = std::max(largest, size);
        return StringInput::Read(buffer, size);
    }
    std::size_t largest = 0;
};

TEST(CsvReader, passes_over_a_row_too_long_to_hold_without_holding_it)
{
    // The long row is 8 MiB of characters plus two quotes and an LF, which gives the length of (8
    // << 20) + 3 expected below.
    const std::string text = "a\n\"" + std::string(8 << 20, 'x') + "\"\nb\n";
    LargestRead input(text, 1 << 16);
    BlockReader reader(input, ',', 4096, 1 << 16);
    RowBlock block;
    std::vector<std::uint64_t> lines;
    std::size_t largestBlock = 0;
    while (reader.Next(block)) {
        lines.push_back(block.firstLine);
        // Capacity rather than size, so that memory reserved while passing over the row counts
        // even if the block ends up holding few bytes.
        largestBlock = std::max(largestBlock, block.bytes.capacity());
        if (block.skipped) {
            EXPECT_EQ(block.skipped->length, (8u << 20) + 3);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::uint64_t>{1, 2, 3}));
    // 1 MiB leaves room for buffers to grow beyond the 64 KiB given to the reader, yet is an
    // eighth of the long row, so holding that row whole would fail here.
    EXPECT_LE(largestBlock, std::size_t{1} << 20);
    EXPECT_LE(input.largest, std::size_t{1} << 20);
}

}  // namespace
}  // namespace tavrix::chain
