#pragma once

// The output's format: the columns added to the header and the fields added
// to each row, in one place so that they always line up.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chain/rows/column_plan.h"
#include "core/status_text.h"
#include "pricing/greeks.h"
#include "pricing/range_status.h"

namespace tavrix::chain {

// The names of the columns added for each quote, in their order; the
// greeks' follow the first three when asked for. With several quotes each
// name ends in the quote's: iv_bid, status_mid.
inline constexpr std::array<std::string_view, 3> kResultColumns = {"iv", "iv_text", "status"};
inline constexpr std::array<std::string_view, 5> kGreekColumns = {"delta", "gamma", "vega", "theta", "rho"};

// The greeks in the order of their columns.
inline constexpr std::array<double OptionGreeks::*, 5> kGreeks = {
    &OptionGreeks::delta, &OptionGreeks::gamma, &OptionGreeks::vega, &OptionGreeks::theta, &OptionGreeks::rho};

// The names of every added column, in their order.
std::vector<std::string> AddedColumns(const ChainLayout& layout);

// The header as it came, then the added columns and the line end. A header
// whose quote is never closed stops the run before it is written.
void AppendHeader(std::string& out, const Header& header, const ChainLayout& layout);

// The added fields of a solved quote, each after a delimiter: the
// volatility as the shortest text that reads back to the same double, the
// calculator's text, the status; then, when the layout asks for them, the
// greeks of an ok quote (in Python's spelling of a float, empty where a
// greek is NaN) or empty fields.
void AppendSolved(std::string& out, const ChainLayout& layout, double volatility, RangeStatus status,
                  const OptionGreeks* greeks);

// The added fields of a quote that could not be read: empty results, and
// "error: " and the reason as its status.
void AppendFailed(std::string& out, const ChainLayout& layout, std::string_view reason);

inline void AppendLineEnd(std::string& out, const ChainLayout& layout)
{
    if (layout.lineEnd.size() == 1)
        out += '\n';
    else
        out += layout.lineEnd;
}

// A row that was not read as it should be, written from its fields with the
// header's number of them, so that every output row lines up. fields and
// scratch are working space.
void AppendRewritten(std::string& out, const ChainLayout& layout, std::string_view row,
                     std::vector<std::string_view>& fields, std::string& scratch);

}  // namespace tavrix::chain
