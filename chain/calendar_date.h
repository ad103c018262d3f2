#pragma once

// Calendar dates as option chains and broker exports write them, and the
// calendar days between two of them.

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

namespace tavrix::chain {

// A day of the calendar, or why the text is not one, as a phrase that
// follows the quoted text in a message ("is not a date: February 2027 has
// 28 days").
using DateValue = std::variant<std::chrono::sys_days, std::string>;

// Reads a whole field as a date. Only forms whose order of day, month and
// year is plain are read:
//  - year first in digits: 2027-01-15, 20270115, 2027/01/15;
//  - with the month's English name or its first three letters, in any
//    case, the day before or after it: 15 Jan 2027, 15-Jan-2027,
//    Jan 15 2027, January 15, 2027.
// Day and month both in digits before the year (01/02/2027, 15.01.2027)
// are refused: the order differs from country to country, and a file does
// not say which it follows. So are years of two digits.
DateValue ReadDate(std::string_view text);

// The date as ISO 8601 writes it, 2027-01-15.
std::string DateText(std::chrono::sys_days day);

}  // namespace tavrix::chain
