// Conversions between doubles and text with the results the C++17
// <charconv> functions give: the WebAssembly C++ library has only their
// integer forms, so the browser build supplies the floating-point ones
// from these (see the charconv header beside this one).
#pragma once

#include <charconv>
#include <system_error>

namespace tavrix::web {

// The shortest text that reads back to the same double, as
// std::to_chars(first, last, value[, format]) writes it, in the plain,
// scientific or fixed format; nothing here asks for the general format's
// shortest text, which gives errc::invalid_argument.
std::to_chars_result ShortestText(char* first, char* last, double value);
std::to_chars_result ShortestText(char* first, char* last, double value, std::chars_format format);

// The value rounded to `precision` digits, as printf's %.*e, %.*f or %.*g
// write it, which is what std::to_chars(first, last, value, format,
// precision) writes.
std::to_chars_result RoundedText(char* first, char* last, double value, std::chars_format format, int precision);

// std::from_chars for a double: no leading white space or '+', no hex in
// the general format; "inf", "infinity" and "nan" in any case; a value
// beyond the double range is result_out_of_range and leaves value as it was.
std::from_chars_result ReadDouble(const char* first, const char* last, double& value, std::chars_format format);

}  // namespace tavrix::web
