#pragma once

// The fields a row of an option chain can hold, and the quotes whose
// volatilities can be asked for, with the names users give them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrix::chain {

enum class Field : std::uint8_t { type, price, bid, ask, spot, strike, rate, dividend, days, expiry, symbol, asOf };
inline constexpr std::size_t kFieldCount = 12;

// The column each field is found in when no --column names another.
inline constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "type", "price", "bid", "ask", "spot", "strike", "rate", "dividend", "days", "expiry", "symbol", "as_of"};

constexpr std::size_t IndexOf(Field field) { return static_cast<std::size_t>(field); }
constexpr std::string_view NameOf(Field field) { return kFieldNames[IndexOf(field)]; }

// The field a name stands for, ignoring case.
std::optional<Field> FieldNamed(std::string_view name);

// Whether an option can give the field's value for every row (--spot
// 263.95): all but the bid, the ask and the symbol, which differ from row
// to row.
constexpr bool CanBeShared(Field field) { return field != Field::bid && field != Field::ask && field != Field::symbol; }

// The option that gives it: "--spot", "--as-of".
std::string OptionName(Field field);

// The prices whose volatility can be asked for: the price column, the bid,
// the ask, and the middle of the bid and the ask.
enum class Quote : std::uint8_t { price, bid, ask, mid };
inline constexpr std::size_t kQuoteKinds = 4;
inline constexpr std::array<std::string_view, kQuoteKinds> kQuoteNames = {"price", "bid", "ask", "mid"};

constexpr std::string_view NameOf(Quote quote) { return kQuoteNames[static_cast<std::size_t>(quote)]; }

// The quote a name stands for, ignoring case.
std::optional<Quote> QuoteNamed(std::string_view name);

// ASCII letters compared without case; other bytes must be equal.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tavrix::chain
