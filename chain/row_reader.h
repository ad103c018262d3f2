#pragma once

// Reading and checking one row: its field texts become the inputs of the
// search, or the reason they cannot. Plain functions over the fields' text,
// so that anything holding a row's fields can use them, not only the CSV
// reader.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "chain/column_plan.h"
#include "chain/csv_reader.h"
#include "pricing/batch_implied_volatility.h"

namespace tavrix::chain {

// ASCII letters compared without case; other bytes must be equal.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// A field's value, or why the field has none: "strike \"abc\" is not a
// number", "days 5001 is outside 0 to 5000". For the type column the value
// is 1 for a put and 0 for a call. The whole field must be the value, and
// numbers have the calculator's ranges.
using FieldValue = std::variant<double, std::string>;
FieldValue ReadField(Column column, std::string_view text);

// Reads the row's fields into request; returns why the row is bad, or
// nothing when it is good. The first fault found is the reason: the number
// of fields, then the fields from left to right.
std::string CheckFields(const ChainLayout& layout, std::span<const std::string_view> fields,
                        ImpliedVolatilityRequest& request);

// The same for a row as the CSV reader split it, whose quoting is checked
// before its fields.
std::string CheckRow(const ChainLayout& layout, RowFault fault, std::span<const std::string_view> fields,
                     ImpliedVolatilityRequest& request);

}  // namespace tavrix::chain
