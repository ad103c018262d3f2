// Reading a whole field as a number: correctly rounded however long the
// text, with a quick path for the short prices that make up most of a chain.

#include "chain/rows/whole_number.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace tavrix::chain {

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a plain decimal number: an optional sign, digits with an
// optional point, an optional exponent, and nothing else.
struct PlainNumber {
    bool negative = false;
    std::uint64_t digits = 0;   // the digits as an integer
    bool digitsFit = true;      // whether digits holds them all
    std::int64_t exponent = 0;  // of ten, with the fraction's digits taken off
};

std::optional<PlainNumber> ParsePlainNumber(std::string_view text)
{
    PlainNumber number;
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p < end && (*p == '+' || *p == '-'))
        number.negative = *p++ == '-';
    // The digits are gathered modulo 2^64; they are used only when there
    // are few enough of them not to have wrapped.
    const char* const integerBegin = p;
    while (p < end && IsDigit(*p))
        number.digits = number.digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
    std::size_t digitCount = static_cast<std::size_t>(p - integerBegin);
    std::size_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fractionBegin = ++p;
        while (p < end && IsDigit(*p))
            number.digits = number.digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
        fractionDigits = static_cast<std::size_t>(p - fractionBegin);
        digitCount += fractionDigits;
    }
    if (digitCount == 0)
        return std::nullopt;
    number.digitsFit = digitCount <= 19;
    number.exponent = -static_cast<std::int64_t>(fractionDigits);
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        const char* const exponentBegin = p;
        std::int64_t exponent = 0;
        while (p < end && IsDigit(*p))
            exponent = std::min<std::int64_t>(exponent * 10 + (*p++ - '0'), 1'000'000'000);
        if (p == exponentBegin)
            return std::nullopt;
        number.exponent += negative ? -exponent : exponent;
    }
    if (p != end)
        return std::nullopt;
    return number;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// For plain decimal text that is not zero: the power of ten of its first
// digit that is not 0, or near it for exponents past any double's.
std::int64_t DecimalScale(std::string_view text)
{
    std::size_t p = text[0] == '+' || text[0] == '-' ? 1 : 0;
    std::int64_t digits = 0;
    std::int64_t integerDigits = -1;  // the digits before the point, once it is passed
    std::int64_t first = -1;          // which digit is the first that is not 0
    for (; p < text.size() && text[p] != 'e' && text[p] != 'E'; ++p) {
        if (text[p] == '.') {
            integerDigits = digits;
            continue;
        }
        if (first < 0 && text[p] != '0')
            first = digits;
        ++digits;
    }
    if (integerDigits < 0)
        integerDigits = digits;
    std::int64_t exponent = 0;
    if (p < text.size()) {
        const bool negative = text[++p] == '-';
        if (text[p] == '+' || text[p] == '-')
            ++p;
        for (; p < text.size(); ++p)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[p] - '0'), 1'000'000'000);
        if (negative)
            exponent = -exponent;
    }
    return integerDigits - 1 - first + exponent;
}

}  // namespace

std::optional<double> ReadWholeNumber(std::string_view text)
{
    const std::optional<PlainNumber> number = ParsePlainNumber(text);
    if (!number)
        return std::nullopt;
    // Most prices are a few digits and a point. Their digits and the power
    // of ten are then both exact doubles, and one multiplication or division
    // rounds the result correctly: the same double the full conversion
    // gives, much sooner.
    constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;
    if (number->digitsFit && number->digits <= kExactIntegers && number->exponent >= -22 && number->exponent <= 22) {
        const auto digits = static_cast<double>(number->digits);
        const double value = number->exponent >= 0 ? digits * kExactPowersOfTen[number->exponent]
                                                   : digits / kExactPowersOfTen[-number->exponent];
        return number->negative ? -value : value;
    }
    // Any other text, however long, is read whole and rounded once.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc{} && end == last)
        return value;
    // Beyond the range of a double, which the conversion reports without a
    // value: infinity or zero, as the calculator reads it. The power of ten
    // of the first digit tells which: such a number is above 10^308 or below
    // 10^-323.
    const double magnitude = DecimalScale(text) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return number->negative ? -magnitude : magnitude;
}

}  // namespace tavrix::chain
