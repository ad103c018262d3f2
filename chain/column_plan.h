#pragma once

// The header row and what it decides: which field of every row holds each
// input of the search, or the value all rows share. Planned once, from the
// header's names and the options, before any data row is read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "chain/block_reader.h"

namespace tavrix::chain {

enum class Column { type, price, spot, strike, rate, days };
inline constexpr std::size_t kColumnCount = 6;

inline constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "type", "price", "spot", "strike", "rate", "days"};

constexpr std::string_view NameOf(Column column) { return kColumnNames[static_cast<std::size_t>(column)]; }

// The column a header name stands for, ignoring case.
std::optional<Column> ColumnNamed(std::string_view name);

// What the caller says about the columns, besides the header.
struct ColumnOptions {
    char delimiter = ',';
    // Values given once for every row instead of as a column, as typed.
    std::array<std::optional<std::string>, kColumnCount> shared;
};

// Where each input of a row comes from.
struct ChainLayout {
    char delimiter = ',';
    std::size_t fieldCount = 0;                   // fields in the header
    std::array<int, kColumnCount> position{};     // the column's field, or -1 when shared
    std::array<double, kColumnCount> shared{};    // the value of a shared column
    // The columns that are read from each row, from left to right, so that
    // the first bad field reported is the leftmost.
    std::array<Column, kColumnCount> readOrder{};
    std::size_t readCount = 0;
};

// A value given for every row that is not one: "--days 5001 is outside 0 to
// 5000".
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

// The values of the shared columns, read as a field would be. Throws
// OptionError.
std::array<double, kColumnCount> ReadSharedValues(const ColumnOptions& options);

// The layout for a header of these names. Throws OptionError, HeaderError.
ChainLayout PlanColumns(std::span<const std::string_view> names, const ColumnOptions& options);

// The header row: the first row that is not blank.
struct Header {
    std::vector<std::string> names;
    std::string text;  // as it came, without its line terminator
    std::uint64_t line = 1;
    bool quoteLeftOpen = false;
    std::optional<SkippedRow> skipped;  // a header too long to hold, which has neither names nor text
};

// Reads the header off the input and takes it out of block, which then holds
// the rows after it, starting at the first data row. Nothing when the input
// has no row at all.
std::optional<Header> ReadHeader(BlockReader& reader, RowBlock& block, char delimiter);

}  // namespace tavrix::chain
