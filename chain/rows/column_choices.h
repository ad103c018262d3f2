#pragma once

// What the options choose before any header is seen: the values given for
// every row, the header each --column names for a field, the quotes and the
// order of dates.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "chain/rows/column_plan.h"
#include "chain/rows/fields.h"

namespace tavrix::chain {

struct ColumnChoices {
    // A value given for every row, read as its field would be (dates as
    // days since 1970-01-01).
    std::array<std::optional<double>, kFieldCount> shared;
    // The header a --column names for the field, and that option as typed,
    // for messages.
    std::array<std::optional<std::string>, kFieldCount> header;
    std::array<std::string, kFieldCount> mapping;
    // The quotes asked for, in their order; empty when not asked.
    std::vector<Quote> quotes;
    DateOrder dateOrder = DateOrder::unknown;
};

// Reads and checks the options. Throws OptionError: a value that is not
// one, an unknown field, a field given two columns or two fields one, an
// unknown or repeated quote, an unknown date order.
ColumnChoices ReadColumnChoices(const ColumnOptions& options);

}  // namespace tavrix::chain
