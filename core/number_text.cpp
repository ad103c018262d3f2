// Reading and writing number text in the C locale's formats, whatever the
// user's locale.
#include "core/number_text.h"

#include "core/shortest_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace tavrix {

namespace {

constexpr std::size_t kMaxReadChars = 399;

// Character classes of the C locale, written out so that the user's locale
// can never change them.
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t i)
{
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// Decides, for a number too large or too small for a double, which end it
// is at: the decimal position of its first non-zero digit plus its exponent.
bool IsOverflow(std::string_view mantissa, std::string_view exponent)
{
    std::int64_t position = 0;
    bool seenPoint = false;
    bool seenNonZero = false;
    for (char c : mantissa) {
        if (c == '.') {
            seenPoint = true;
        } else if (!seenNonZero && c == '0') {
            if (seenPoint)
                --position;
        } else if (!seenNonZero) {
            seenNonZero = true;
            position = seenPoint ? position : 1;
        } else if (!seenPoint) {
            ++position;
        }
    }
    std::int64_t exp = 0;
    bool negative = false;
    std::size_t i = 0;
    if (i < exponent.size() && (exponent[i] == '+' || exponent[i] == '-'))
        negative = exponent[i++] == '-';
    constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
    for (; i < exponent.size(); ++i)
        exp = exp < kSaturated ? exp * 10 + (exponent[i] - '0') : kSaturated;
    return position + (negative ? -exp : exp) > 0;
}

}  // namespace

std::optional<double> ReadNumber(std::string_view text)
{
    text = text.substr(0, kMaxReadChars);

    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    const std::size_t mantissaBegin = i;
    const std::size_t intEnd = SkipDigits(text, i);
    std::size_t digits = intEnd - i;
    i = intEnd;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fracEnd = SkipDigits(text, i + 1);
        digits += fracEnd - (i + 1);
        i = fracEnd;
    }
    if (digits == 0)
        return std::nullopt;
    const std::size_t mantissaEnd = i;

    // An exponent counts only when at least one digit follows "e" and its
    // optional sign; otherwise "2e" and "2e+" are just 2.
    std::size_t exponentBegin = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const std::size_t expEnd = SkipDigits(text, j);
        if (expEnd > j) {
            exponentBegin = i + 1;
            i = expEnd;
        }
    }

    const char* first = text.data() + mantissaBegin;
    const char* last = text.data() + i;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        const std::string_view exponent =
            exponentBegin < i ? text.substr(exponentBegin, i - exponentBegin) : std::string_view{};
        value = IsOverflow(text.substr(mantissaBegin, mantissaEnd - mantissaBegin), exponent)
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    } else if (ec != std::errc{} || end != last) {
        // The prefix was checked above; from_chars accepts every such prefix.
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string WriteNumber(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";

    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);

    // Widen the exponent to at least three digits: "1e-05" becomes "1e-005".
    const std::size_t e = text.find('e');
    if (e != std::string::npos) {
        const std::size_t digitsAt = e + 2;  // past "e" and its sign
        const std::size_t digitCount = text.size() - digitsAt;
        if (digitCount < 3)
            text.insert(digitsAt, 3 - digitCount, '0');
    }
    return text;
}

std::string WritePercent(double value)
{
    std::string text;
    AppendPercent(text, value);
    return text;
}

void AppendPercent(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += WriteNumber(value);
        out += '%';
        return;
    }
    char buffer[400];
    char* end = WriteFixedTwo(buffer, value);
    if (end == nullptr) {
        // 2^52 and more: a long text the general conversion writes.
        end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
    }
    *end++ = '%';
    out.append(buffer, end);
}

}  // namespace tavrix
