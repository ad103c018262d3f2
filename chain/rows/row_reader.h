#pragma once

// Reading and checking one row: its fields become the option and the
// prices of its quotes, or the reasons they cannot. Plain functions over
// the fields, so that anything holding a row's fields can use them: the
// CSV reader's texts, or a frame's columns of text and numbers.

#include <array>
#include <climits>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "chain/reader/csv_reader.h"
#include "chain/rows/calendar_date.h"
#include "chain/rows/column_plan.h"
#include "chain/rows/option_symbol.h"
#include "chain/rows/whole_number.h"
#include "core/input_ranges.h"
#include "core/option_kind.h"
#include "pricing/batch_implied_volatility.h"

namespace tavrix::chain {

// A field as it comes: text, or a number already read (a frame's numeric
// column). A number is read as the text pandas writes for it would be: a
// whole number from an integer column as its digits, any other as Python's
// shortest text of a float (17.0, 1e-05), and NaN as an empty field; so a
// frame and the file it writes give the same values and the same reasons.
struct FieldInput {
    std::string_view text;
    double number = 0;
    bool isNumber = false;
    bool isWhole = false;  // from a column of integers
};

// The text a number input stands for.
std::string TextOf(const FieldInput& input);

// A field's value, or why the field has none: "strike \"abc\" is not a
// number", "days 5001 is outside 0 to 5000". For the type the value is 1
// for a put and 0 for a call, for a date the days since 1970-01-01. The
// whole field must be the value, and numbers have the calculator's ranges;
// dates with day and month in digits are read in the order given. Not for
// the symbol, which holds three values.
using FieldValue = std::variant<double, std::string>;
FieldValue ReadField(Field field, std::string_view text, DateOrder order);
FieldValue ReadField(Field field, const FieldInput& input, DateOrder order);

namespace detail {

// The leftmost fault found so far, by the column it is in.
struct Fault {
    int position = INT_MAX;
    std::string reason;
    void Take(int at, std::string why)
    {
        if (at < position) {
            position = at;
            reason = std::move(why);
        }
    }
};

// A row being read, field by field. Kept from row to row, so that its
// texts are made only for a row with a fault.
struct RowReading {
    void Reset(const ChainLayout& layout)
    {
        values = layout.shared;
        dateOrder = layout.dateOrder;
        option.position = INT_MAX;
        for (Fault& fault : prices)
            fault.position = INT_MAX;
    }
    std::array<double, kFieldCount> values;
    DateOrder dateOrder = DateOrder::unknown;
    OptionSymbol symbol;
    Fault option;                 // of the fields every quote needs
    std::array<Fault, 3> prices;  // of the price, the bid and the ask
    FieldInput bid, ask;          // as they came, for the message when the bid is above the ask
};

}  // namespace detail

// What one row gives: the option, and for each quote of the layout its
// price or why there is none.
struct RowRead {
    ImpliedVolatilityRequest option{};  // all but its market price
    std::array<double, kQuoteKinds> prices{};
    std::uint8_t badQuotes = 0;  // bit k set: quote k has no price, reasons[k] says why
    std::array<std::string, kQuoteKinds> reasons;
    detail::RowReading reading;  // working space
};

namespace detail {

// The numbers' ranges, by field: the calculator's, and for the prices any
// finite number. The other fields are not numbers.
inline constexpr double kAnyFinite = std::numeric_limits<double>::max();
inline constexpr std::array<InputRange, kFieldCount> kNumberRanges = {{{0, 0},
                                                                       {-kAnyFinite, kAnyFinite},
                                                                       {-kAnyFinite, kAnyFinite},
                                                                       {-kAnyFinite, kAnyFinite},
                                                                       kPriceRange,
                                                                       kPriceRange,
                                                                       kRateRange,
                                                                       kDividendRange,
                                                                       kDaysRange,
                                                                       {0, 0},
                                                                       {0, 0},
                                                                       {0, 0}}};
inline constexpr std::array<bool, kFieldCount> kIsNumber = {false, true, true, true,  true,  true,
                                                            true,  true, true, false, false, false};

// The type field's value: 1 for a put, 0 for a call.
constexpr double ValueOf(OptionKind kind) { return kind == OptionKind::put ? 1.0 : 0.0; }

// A field the quick path below could not read, or one with a fault.
void ReadFieldSlowly(Field field, int position, const FieldInput& input, RowReading& reading);

// Most fields of most rows are good numbers or a type: read without
// building a reason, which only a bad field needs.
inline void ReadOneField(Field field, int position, const FieldInput& input, RowReading& reading)
{
    const std::size_t f = IndexOf(field);
    if (!input.isNumber) {
        if (field == Field::bid)
            reading.bid = input;
        else if (field == Field::ask)
            reading.ask = input;
        const std::string_view t = input.text;
        if (kIsNumber[f]) {
            const std::optional<double> value = ReadWholeNumber(t);
            if (value && *value >= kNumberRanges[f].min && *value <= kNumberRanges[f].max) {
                reading.values[f] = *value;
                return;
            }
        } else if (field == Field::type) {
            if (const std::optional<OptionKind> kind = OptionKindNamed(t)) {
                reading.values[f] = ValueOf(*kind);
                return;
            }
        }
    }
    ReadFieldSlowly(field, position, input, reading);
}

void FinishRow(const ChainLayout& layout, RowRead& row);

}  // namespace detail

// Reads a row whose field at column p is fieldAt(p), a FieldInput. The
// reason of a quote without a price is the first fault among the fields it
// needs, from left to right; then, for the mid, a bid above the ask.
template <typename FieldAt>
void ReadRow(const ChainLayout& layout, FieldAt&& fieldAt, RowRead& row)
{
    row.reading.Reset(layout);
    for (std::size_t i = 0; i < layout.readCount; ++i) {
        const Field field = layout.readOrder[i];
        const int position = layout.position[IndexOf(field)];
        detail::ReadOneField(field, position, fieldAt(position), row.reading);
    }
    detail::FinishRow(layout, row);
}

// The same for a row as the CSV reader split it, whose field count and
// quoting are checked first: a fault there is every quote's reason.
void CheckRow(const ChainLayout& layout, RowFault fault, std::span<const std::string_view> fields, RowRead& row);

}  // namespace tavrix::chain
