// Number text as the calculator reads and writes it. Independent of the
// user's locale: "." is always the decimal point and "," never is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrix {

// Reads the number at the start of the text the way C's "%lf" does in the C
// locale: leading white space, an optional sign, digits with an optional
// fraction, an optional exponent; the rest of the text is ignored. Only the
// first 399 characters are looked at. Returns nothing when no digit of a
// number is found (empty text, a lone sign or point, "inf", "nan", words).
// Out-of-range magnitudes read as infinity or as the nearest double or zero.
std::optional<double> ReadNumber(std::string_view text);

// Writes the value as C's "%.15g" does, but with an exponent of at least
// three digits ("1e-005", "1e+015"). Non-finite values: "inf", "-inf", "nan".
std::string WriteNumber(double value);

// Writes a volatility as the result box shows it: two decimals and a
// percent sign, "39.98%".
std::string WritePercent(double value);

// Appends the text of WritePercent to out.
void AppendPercent(std::string& out, double value);

}  // namespace tavrix
