#pragma once

// The output's format: the columns added to the header and the fields added
// to each row, in one place so that they always line up.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chain/column_plan.h"
#include "chain/range_status.h"

namespace tavrix::chain {

// The names of the added columns, in their order.
inline constexpr std::array<std::string_view, 3> kAddedColumns = {"iv", "iv_text", "status"};

// The status column's text for a row that was solved.
std::string_view StatusText(RangeStatus status);

// The header as it came, the added columns and a line feed. Only a header
// whose quote is never closed is written field by field, since anything
// after it would land inside the quote.
void AppendHeader(std::string& out, const Header& header, char delimiter);

// The added fields of a solved row, each after a delimiter, and the line
// feed: the volatility as the shortest text that reads back to the same
// double, the calculator's text, the status.
void AppendResult(std::string& out, char delimiter, double volatility, RangeStatus status);

// The added fields of a row that could not be read: empty results, and
// "error: " and the reason as its status; then the line feed.
void AppendError(std::string& out, char delimiter, std::string_view reason);

// A row that was not read as it should be, written from its fields with the
// header's number of them, so that every output row lines up. fields and
// scratch are working space.
void AppendRewritten(std::string& out, const ChainLayout& layout, std::string_view row,
                     std::vector<std::string_view>& fields, std::string& scratch);

}  // namespace tavrix::chain
