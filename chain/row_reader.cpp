// Reading and checking a row: field texts against the calculator's ranges.

#include "chain/row_reader.h"

#include <cmath>

#include "chain/message_text.h"
#include "chain/whole_number.h"
#include "ui/form/input_ranges.h"
#include "ui/form/number_text.h"

namespace tavrix::chain {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How much of a number a message shows.
constexpr std::size_t kLongestNumberShown = 40;

// The calculator's ranges; the type and the price have none.
constexpr InputRange kRanges[kColumnCount] = {
    {0, 0}, {0, 0}, kPriceRange, kPriceRange, kRateRange, kDaysRange};

std::string FieldCountReason(std::size_t got, std::size_t want)
{
    const auto fields = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " field" : " fields"); };
    return "the row has " + fields(got) + ", the header " + std::to_string(want);
}

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

FieldValue ReadField(Column column, std::string_view text)
{
    const std::string_view name = NameOf(column);
    if (column == Column::type) {
        if (EqualIgnoringCase(text, "call") || EqualIgnoringCase(text, "c"))
            return 0.0;
        if (EqualIgnoringCase(text, "put") || EqualIgnoringCase(text, "p"))
            return 1.0;
        return std::string(name) + " " + QuotedForMessage(text) + " is not call, put, c or p";
    }
    const std::optional<double> value = ReadWholeNumber(text);
    if (!value)
        return std::string(name) + " " + QuotedForMessage(text) + " is not a number";
    if (column == Column::price) {
        if (!std::isfinite(*value))
            return std::string(name) + " " + ShortenedForMessage(text, kLongestNumberShown) +
                   " is not a finite number";
        return *value;
    }
    const InputRange range = kRanges[static_cast<std::size_t>(column)];
    if (*value < range.min || *value > range.max) {
        return std::string(name) + " " + ShortenedForMessage(text, kLongestNumberShown) + " is outside " +
               WriteNumber(range.min) + " to " + WriteNumber(range.max);
    }
    return *value;
}

std::string CheckFields(const ChainLayout& layout, std::span<const std::string_view> fields,
                        ImpliedVolatilityRequest& request)
{
    if (fields.size() != layout.fieldCount)
        return FieldCountReason(fields.size(), layout.fieldCount);

    std::array<double, kColumnCount> values = layout.shared;
    for (std::size_t i = 0; i < layout.readCount; ++i) {
        const Column column = layout.readOrder[i];
        const auto c = static_cast<std::size_t>(column);
        FieldValue value = ReadField(column, fields[static_cast<std::size_t>(layout.position[c])]);
        if (auto* reason = std::get_if<std::string>(&value))
            return std::move(*reason);
        values[c] = std::get<double>(value);
    }
    request.put = values[static_cast<std::size_t>(Column::type)] != 0.0;
    request.marketPrice = values[static_cast<std::size_t>(Column::price)];
    request.spot = values[static_cast<std::size_t>(Column::spot)];
    request.strike = values[static_cast<std::size_t>(Column::strike)];
    request.ratePercent = values[static_cast<std::size_t>(Column::rate)];
    request.days = values[static_cast<std::size_t>(Column::days)];
    return {};
}

std::string CheckRow(const ChainLayout& layout, RowFault fault, std::span<const std::string_view> fields,
                     ImpliedVolatilityRequest& request)
{
    if (fault == RowFault::quoteLeftOpen)
        return QuoteLeftOpenReason();
    if (fault == RowFault::textAfterClosingQuote)
        return TextAfterClosingQuoteReason();
    return CheckFields(layout, fields, request);
}

}  // namespace tavrix::chain
