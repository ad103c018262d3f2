// Doubles as the shortest text that reads back to the same value, and the
// two-decimal fixed text of a value, written without the standard library's
// general-purpose conversions, which cost several times as much.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavrix {

// Room enough for any text of WriteShortest and WritePythonFloat.
inline constexpr std::size_t kShortestTextSize = 32;

// Writes what std::to_chars(first, last, value) writes, byte for byte: the
// fewest significant digits that read back to the value, the nearest of
// those to it (ties to an even last digit), in fixed notation when that is
// no longer than scientific ("1e+05" but "10000", "0.001" but "1e-04"),
// and an integer at least 2^53 in fixed notation as its exact digits.
// "inf", "-inf", "nan", "-nan". Returns the end of the text.
char* WriteShortest(char* out, double value);

// The same digits in the spelling Python's repr gives a float: positional
// from 1e-4 to below 1e16 with ".0" on a whole number, otherwise scientific
// with at least two exponent digits; "inf", "-inf", "nan" (for every NaN).
char* WritePythonFloat(char* out, double value);

// The value with exactly two decimals, rounded from its exact binary value
// to the nearest, ties to even ("0.12" for 0.125), with the sign of a
// negative value kept even when it rounds to zero ("-0.00"): the text of
// std::to_chars(first, last, value, std::chars_format::fixed, 2). Writes
// into out[0 .. kFixedTwoSize) and returns the end, or returns nullptr when
// the value is not finite or not below 2^52 in magnitude, which need more
// room or a general conversion.
inline constexpr std::size_t kFixedTwoSize = 24;
char* WriteFixedTwo(char* out, double value);

// The shortest decimal digits of a positive finite double, the value being
// digits * 10^exponent with no trailing zero in digits; nothing in the
// cases the fast product cannot decide (see the derivation in the source),
// where WriteShortest and WritePythonFloat use the standard library.
struct ShortestDecimal {
    std::uint64_t digits;
    int exponent;
};
std::optional<ShortestDecimal> FindShortestDecimal(double value);

namespace detail {
// The eight decimal digits of value < 10^8, leading zeros included, into
// out[0 .. 8): the block the writers above are built from.
void WriteEightDigits(char* out, std::uint32_t value);
}  // namespace detail

}  // namespace tavrix
