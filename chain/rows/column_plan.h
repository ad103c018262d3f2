#pragma once

// The header row and what it decides: which field of every row holds each
// input of the search, or the value all rows share, and which quotes are
// solved. Planned once, from the header's names and the options, before
// any data row is read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "chain/reader/block_reader.h"
#include "chain/rows/calendar_date.h"
#include "chain/rows/fields.h"

namespace tavrix::chain {

// What the caller says about the columns, besides the header.
struct ColumnOptions {
    char delimiter = ',';
    // Values given once for every row instead of as a column, as typed.
    std::array<std::optional<std::string>, kFieldCount> shared;
    // The header a field is found under, as FIELD=HEADER, in the order given.
    std::vector<std::string> columns;
    // The quotes to solve, as typed ("bid,mid,ask"); none: the default.
    std::optional<std::string> quotes;
    // The order of day and month in digits before the year, as typed (mdy
    // or dmy); none: not known, and such dates are refused.
    std::optional<std::string> dateOrder;
    bool greeks = false;
    bool exact = false;  // --method exact
};

// Where the days to expiry come from.
enum class DaysFrom : std::uint8_t { days, expiry, symbol };

// Where each input of a row comes from.
struct ChainLayout {
    char delimiter = ',';
    std::string_view lineEnd = "\n";           // of every output row
    std::size_t fieldCount = 0;                // fields in the header
    std::array<int, kFieldCount> position{};   // the field's column, or -1 when it is not read from one
    std::array<double, kFieldCount> shared{};  // values given once; dates as days since 1970-01-01
    // The fields that are read from each row, from left to right, so that
    // the first bad field reported is the leftmost.
    std::array<Field, kFieldCount> readOrder{};
    std::size_t readCount = 0;
    bool typeFromSymbol = false;
    bool strikeFromSymbol = false;
    DaysFrom daysFrom = DaysFrom::days;
    std::array<Quote, kQuoteKinds> quotes{Quote::price};
    std::size_t quoteCount = 1;
    bool greeks = false;
    bool exact = false;                        // the exact method's numbers instead of the calculator's
    DateOrder dateOrder = DateOrder::unknown;  // of every date read from a row
};

// A value given for every row that is not one, or options that contradict
// each other: "--days 5001 is outside 0 to 5000".
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A header that does not say where an input is: "the header has no column
// named days; …". The message does not name the file.
class HeaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks everything the options say that does not depend on the header:
// the values given for every row, the --column mappings and the quotes.
// Throws OptionError.
void CheckOptions(const ColumnOptions& options);

// The layout for a header of these names. Throws OptionError, HeaderError.
ChainLayout PlanColumns(std::span<const std::string_view> names, const ColumnOptions& options);

// The header row: the first row that is not blank.
struct Header {
    std::vector<std::string> names;
    std::string text;  // as it came, without its line terminator
    std::uint64_t line = 1;
    bool quoteLeftOpen = false;
    bool endsInCrLf = false;            // its line end, which every output row takes
    std::optional<SkippedRow> skipped;  // a header too long to hold, which has neither names nor text
};

// Reads the header off the input and takes it out of block, which then holds
// the rows after it, starting at the first data row. Nothing when the input
// has no row at all.
std::optional<Header> ReadHeader(BlockReader& reader, RowBlock& block, char delimiter);

}  // namespace tavrix::chain
