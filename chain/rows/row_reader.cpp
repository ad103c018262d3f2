// Reading and checking a row: field texts against the calculator's ranges,
// dates and symbols, and the prices of the quotes.

#include "chain/rows/row_reader.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "chain/rows/calendar_date.h"
#include "chain/rows/float_text.h"
#include "chain/rows/message_text.h"
#include "chain/rows/whole_number.h"
#include "core/input_ranges.h"
#include "core/number_text.h"

namespace tavrix::chain {

namespace {

// How much of a number a message shows.
constexpr std::size_t kLongestNumberShown = 40;

std::string FieldCountReason(std::size_t got, std::size_t want)
{
    const auto fields = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " field" : " fields"); };
    return "the row has " + fields(got) + ", the header " + std::to_string(want);
}

// The range of a number field; the prices have none but being finite.
const InputRange* RangeOf(Field field)
{
    // Null tells the callers that there is no range to compare with: for a price they then ask
    // only that it is finite.
    if (!detail::kIsNumber[IndexOf(field)] || field == Field::price || field == Field::bid || field == Field::ask)
        return nullptr;
    return &detail::kNumberRanges[IndexOf(field)];
}

// Unlike AppendFloat this adds no ".0", so 17 gives "17", the way a column of integers is written.
std::string Shortest(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Called for a bid and an ask that have both been read as numbers, so the text is shown without
// quotes.
std::string NumberText(const FieldInput& input)
{
    return input.isNumber ? TextOf(input) : ShortenedForMessage(input.text, kLongestNumberShown);
}

// Days since 1970-01-01, so 2027-01-15 is 20833. A double holds such counts exactly, which makes
// the difference of two dates in FinishRow exact.
double DayNumber(std::chrono::sys_days day) { return static_cast<double>(day.time_since_epoch().count()); }

// The way back from DayNumber. The value must be a whole day count, as the cast drops any
// fraction.
std::string DateAt(double dayNumber)
{
    return DateText(std::chrono::sys_days{std::chrono::days{static_cast<int>(dayNumber)}});
}

}  // namespace

std::string TextOf(const FieldInput& input)
{
    if (!input.isNumber)
        return std::string(input.text);
    // Tested before isWhole, so that a missing number is an empty field whichever kind of column
    // it is in.
    if (std::isnan(input.number))
        return {};
    if (input.isWhole)
        return Shortest(input.number);
    std::string text;
    AppendFloat(text, input.number);
    return text;
}

FieldValue ReadField(Field field, std::string_view text, DateOrder order)
{
    const std::string_view name = NameOf(field);
    switch (field) {
    case Field::type:
        if (const std::optional<OptionKind> kind = OptionKindNamed(text))
            return detail::ValueOf(*kind);
        return std::string(name) + " " + QuotedForMessage(text) + " is not call, put, c or p";
    case Field::expiry:
    case Field::asOf: {
        DateValue date = ReadDate(text, order);
        // The reason is a phrase without a subject, so the field's name and the quoted text go in
        // front of it.
        if (auto* reason = std::get_if<std::string>(&date))
            return std::string(name) + " " + QuotedForMessage(text) + " " + *reason;
        return DayNumber(std::get<std::chrono::sys_days>(date));
    }
    default:
        break;
    }
    const std::optional<double> value = ReadWholeNumber(text);
    if (!value)
        return std::string(name) + " " + QuotedForMessage(text) + " is not a number";
    const InputRange* range = RangeOf(field);
    if (range == nullptr) {
        if (!std::isfinite(*value))
            return std::string(name) + " " + ShortenedForMessage(text, kLongestNumberShown) + " is not a finite number";
        return *value;
    }
    // Both ends belong to the range: with 0 to 5000, days of 5000 pass and 5001 do not.
    if (*value < range->min || *value > range->max) {
        return std::string(name) + " " + ShortenedForMessage(text, kLongestNumberShown) + " is outside " +
               WriteNumber(range->min) + " to " + WriteNumber(range->max);
    }
    return *value;
}

FieldValue ReadField(Field field, const FieldInput& input, DateOrder order)
{
    if (!input.isNumber)
        return ReadField(field, input.text, order);
    const InputRange* range = RangeOf(field);
    const bool price = field == Field::price || field == Field::bid || field == Field::ask;
    // Only a good number is answered here. NaN, infinity, a value out of range, and a number in a
    // type or date column go on as text, so their outcome and wording match those of the same
    // field in a file.
    if (std::isfinite(input.number) && (range != nullptr || price)) {
        // What reading its shortest text would give, without writing it.
        if (range == nullptr || (input.number >= range->min && input.number <= range->max))
            return input.number;
    }
    return ReadField(field, TextOf(input), order);
}

namespace detail {

void ReadFieldSlowly(Field field, int position, const FieldInput& input, RowReading& reading)
{
    // Where a fault is recorded decides which quotes it spoils: one in `option` spoils every quote
    // of the row, one in `prices` only the quotes that need that price.
    Fault* fault = &reading.option;
    switch (field) {
    case Field::price:
        fault = &reading.prices[0];
        break;
    case Field::bid:
        fault = &reading.prices[1];
        // ReadOneField keeps the bid and the ask only when they come as text. Numbers come
        // straight here, and FinishRow needs them for its message about a bid above the ask.
        reading.bid = input;
        break;
    case Field::ask:
        fault = &reading.prices[2];
        reading.ask = input;
        break;
    // A symbol has no single number to put in `values`. It waits in `reading.symbol` until
    // FinishRow takes from it the parts the layout asks for.
    case Field::symbol: {
        const std::string text = TextOf(input);
        SymbolValue symbol = ReadOptionSymbol(text);
        if (auto* reason = std::get_if<std::string>(&symbol))
            reading.option.Take(position, "symbol " + QuotedForMessage(text) + " " + *reason);
        else
            reading.symbol = std::get<OptionSymbol>(symbol);
        return;
    }
    default:
        break;
    }
    FieldValue value =
        input.isNumber ? ReadField(field, input, reading.dateOrder) : ReadField(field, input.text, reading.dateOrder);
    if (auto* reason = std::get_if<std::string>(&value))
        fault->Take(position, std::move(*reason));
    else
        reading.values[IndexOf(field)] = std::get<double>(value);
}

// Runs once the row's fields are read, since the days and the mid depend on more than one of them.
// It fills in what the symbol gives, works out the days, and then settles each quote separately.
void FinishRow(const ChainLayout& layout, RowRead& row)
{
    RowReading& reading = row.reading;
    auto& v = reading.values;
    const auto at = [&](Field field) { return layout.position[IndexOf(field)]; };
    // With a fault at or left of the symbol's column, the symbol's values are not needed: every
    // quote already has its reason. A fault further right does not stop this, because the check of
    // the days below may still find one that comes before it.
    if (reading.option.position > at(Field::symbol)) {
        // The symbol was read (or is not used): it gives what no column does.
        if (layout.typeFromSymbol)
            v[IndexOf(Field::type)] = reading.symbol.put ? 1.0 : 0.0;
        if (layout.strikeFromSymbol)
            v[IndexOf(Field::strike)] = reading.symbol.strike;
        if (layout.daysFrom == DaysFrom::symbol)
            v[IndexOf(Field::expiry)] = DayNumber(reading.symbol.expiry);
    }
    if (layout.daysFrom != DaysFrom::days) {
        const int expiryAt = at(layout.daysFrom == DaysFrom::symbol ? Field::symbol : Field::expiry);
        // The days are known only once both dates are, so a fault in them counts as being in the
        // later of the two columns. With the dates in columns 1 and 4, a fault in column 3 stays
        // the row's reason and the days are not worked out, while one in column 6 gives way to a
        // fault found here.
        const int known = std::max(expiryAt, at(Field::asOf));
        if (reading.option.position > known) {
            const double expiry = v[IndexOf(Field::expiry)];
            const double asOf = v[IndexOf(Field::asOf)];
            const double days = expiry - asOf;
            // An expiry on the as-of date itself gives 0 days and is not a fault here.
            if (days < 0) {
                reading.option.Take(known, "the option expired on " + DateAt(expiry) + ", before the as-of date " +
                                               DateAt(asOf));
            } else if (days > kDaysRange.max) {
                reading.option.Take(known, "the expiry " + DateAt(expiry) + " is " + Shortest(days) +
                                               " days after the as-of date " + DateAt(asOf) + ", more than " +
                                               WriteNumber(kDaysRange.max));
            }
            v[IndexOf(Field::days)] = days;
        }
    }

    row.option.put = v[IndexOf(Field::type)] != 0.0;
    row.option.spot = v[IndexOf(Field::spot)];
    row.option.strike = v[IndexOf(Field::strike)];
    row.option.ratePercent = v[IndexOf(Field::rate)];
    row.option.days = v[IndexOf(Field::days)];
    // One option serves all the quotes of the row, so their prices go to `row.prices` instead.
    row.option.marketPrice = 0;
    row.option.dividendPercent = v[IndexOf(Field::dividend)];
    row.badQuotes = 0;
    for (std::size_t k = 0; k < layout.quoteCount; ++k) {
        const Quote quote = layout.quotes[k];
        // Starts from the fault shared by all quotes and moves to any further left among the
        // prices this quote needs. With a bad bid and a good ask, the bid and the mid fail with
        // the bid's reason and the ask keeps its price.
        const Fault* first = &reading.option;
        const auto consider = [&](const Fault& fault) {
            if (fault.position < first->position)
                first = &fault;
        };
        if (quote == Quote::price)
            consider(reading.prices[0]);
        if (quote == Quote::bid || quote == Quote::mid)
            consider(reading.prices[1]);
        if (quote == Quote::ask || quote == Quote::mid)
            consider(reading.prices[2]);
        // The position alone tells whether there is a fault: Reset leaves the reason texts of
        // earlier rows in place.
        if (first->position != INT_MAX) {
            // Bit k stands for quote k, so a bad second quote sets 2. Its entry in `prices` is not
            // written and may hold an earlier row's price, so this bit must be looked at first.
            row.badQuotes |= static_cast<std::uint8_t>(1u << k);
            row.reasons[k] = first->reason;
            continue;
        }
        const double bid = v[IndexOf(Field::bid)];
        const double ask = v[IndexOf(Field::ask)];
        switch (quote) {
        case Quote::price:
            row.prices[k] = v[IndexOf(Field::price)];
            break;
        case Quote::bid:
            row.prices[k] = bid;
            break;
        case Quote::ask:
            row.prices[k] = ask;
            break;
        case Quote::mid:
            // Only the mid fails here: with a bid of 1.2 and an ask of 1.0, quotes of the bid and
            // of the ask still get their prices. Equal prices are accepted.
            if (bid > ask) {
                row.badQuotes |= static_cast<std::uint8_t>(1u << k);
                row.reasons[k] = "bid " + NumberText(reading.bid) + " is above ask " + NumberText(reading.ask);
                break;
            }
            row.prices[k] = (bid + ask) / 2;
            break;
        }
    }
}

}  // namespace detail

void CheckRow(const ChainLayout& layout, RowFault fault, std::span<const std::string_view> fields, RowRead& row)
{
    std::string reason;
    // Broken quoting is told ahead of the field count. A reason left empty means that the row can
    // be read.
    if (fault == RowFault::quoteLeftOpen)
        reason = QuoteLeftOpenReason();
    else if (fault == RowFault::textAfterClosingQuote)
        reason = TextAfterClosingQuoteReason();
    else if (fields.size() != layout.fieldCount)
        reason = FieldCountReason(fields.size(), layout.fieldCount);
    if (reason.empty()) {
        // The field count now equals the header's, which keeps the layout's column positions
        // within `fields`.
        ReadRow(
            layout, [&](int position) { return FieldInput{fields[static_cast<std::size_t>(position)]}; }, row);
        return;
    }
    // Sets one bit for each quote: three quotes give (1 << 3) - 1 = 7. The option and the prices
    // are left as they were, so they mean nothing for such a row.
    row.badQuotes = static_cast<std::uint8_t>((1u << layout.quoteCount) - 1);
    for (std::size_t k = 0; k < layout.quoteCount; ++k)
        row.reasons[k] = reason;
}

}  // namespace tavrix::chain
