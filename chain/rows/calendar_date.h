#pragma once

// Calendar dates as option chains and broker exports write them, and the
// calendar days between two of them.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tavrix::chain {

// A day of the calendar, or why the text is not one, as a phrase that
// follows the quoted text in a message ("is not a date: February 2027 has
// 28 days").
using DateValue = std::variant<std::chrono::sys_days, std::string>;

// The order of day and month in digits before the year (01/02/2027): a
// file does not say which it follows, so only its user can.
enum class DateOrder : std::uint8_t {
    unknown,       // not said: such dates are refused
    monthDayYear,  // 01/15/2027, as US exports write it
    dayMonthYear,  // 15.01.2027
};

// Reads a whole field as a date. Forms whose order of day, month and year
// is plain are read whatever the order:
//  - year first in digits: 2027-01-15, 20270115, 2027/01/15;
//  - with the month's English name or its first three letters, in any
//    case, the day before or after it: 15 Jan 2027, 15-Jan-2027,
//    Jan 15 2027, January 15, 2027.
// Day and month both in digits before the year (01/15/2027, 15.01.2027,
// and 15012027 where eight digits cannot be year, month and day) are read
// in the order given, and refused when it is unknown: the order differs
// from country to country. Years of two digits are refused always.
DateValue ReadDate(std::string_view text, DateOrder order);

// The date as ISO 8601 writes it, 2027-01-15.
std::string DateText(std::chrono::sys_days day);

}  // namespace tavrix::chain
