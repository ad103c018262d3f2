// The digits come from {fmt}: shortest round-trip digits (Dragonbox) and
// correctly rounded fixed precision. Only the layout of those digits is
// done here, following the rules of std::to_chars. Reading goes through the
// C library's strtod, which rounds correctly and, in this build, always
// works in the C locale.

#include "web/compat/double_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#define FMT_HEADER_ONLY
#include <fmt/compile.h>
#include <fmt/format.h>

namespace tavrix::web {

namespace {

std::to_chars_result Put(char* first, char* last, const std::string& text)
{
    if (static_cast<std::size_t>(last - first) < text.size())
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

// Infinities and NaNs as the C++ library writes them.
std::string NonFinite(double value)
{
    const char* name = std::isnan(value) ? "nan" : "inf";
    return std::signbit(value) ? std::string("-") + name : std::string(name);
}

struct Digits {
    bool negative = false;
    std::string digits;  // no leading zero, except for zero itself
    int exponent = 0;    // of the first digit
};

// The shortest digits that read back to value (finite and not zero:
// Dragonbox's own entry point, without a format string to parse).
Digits ShortestDigits(double value)
{
    Digits d;
    d.negative = std::signbit(value);
    if (value == 0) {
        d.digits = "0";
        return d;
    }
    const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
    d.digits = std::to_string(decimal.significand);
    const std::size_t end = d.digits.find_last_not_of('0') + 1;
    const int trailing = static_cast<int>(d.digits.size() - end);
    d.digits.erase(end);
    d.exponent = decimal.exponent + trailing + static_cast<int>(d.digits.size()) - 1;
    return d;
}

std::string Exponent(int exponent)
{
    std::string text = exponent < 0 ? "e-" : "e+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10)
        text += '0';
    text += std::to_string(magnitude);
    return text;
}

std::string Scientific(const Digits& d)
{
    std::string text = d.negative ? "-" : "";
    text += d.digits[0];
    if (d.digits.size() > 1) {
        text += '.';
        text.append(d.digits, 1);
    }
    return text + Exponent(d.exponent);
}

std::string Fixed(const Digits& d, double value)
{
    std::string text = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        text += d.digits;
    } else if (n <= d.exponent + 1) {
        // A whole number: every digit before the point is written anyway,
        // so the closest text is the exact value rather than the shortest
        // digits padded with zeros.
        text += fmt::format("{:.0f}", d.negative ? -value : value);
    } else {
        text.append(d.digits, 0, static_cast<std::size_t>(d.exponent + 1));
        text += '.';
        text.append(d.digits, static_cast<std::size_t>(d.exponent + 1));
    }
    return text;
}

bool StartsWithWord(const char* p, const char* last, const char* word)
{
    for (; *word; ++word, ++p) {
        if (p == last || (*p | 0x20) != *word)
            return false;
    }
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::to_chars_result ShortestText(char* first, char* last, double value)
{
    if (!std::isfinite(value))
        return Put(first, last, NonFinite(value));
    // The shorter of the two forms, fixed on a tie.
    const Digits d = ShortestDigits(value);
    const std::string fixed = Fixed(d, value);
    const std::string scientific = Scientific(d);
    return Put(first, last, scientific.size() < fixed.size() ? scientific : fixed);
}

std::to_chars_result ShortestText(char* first, char* last, double value, std::chars_format format)
{
    if (!std::isfinite(value))
        return Put(first, last, NonFinite(value));
    const Digits d = ShortestDigits(value);
    switch (format) {
    case std::chars_format::scientific:
        return Put(first, last, Scientific(d));
    case std::chars_format::fixed:
        return Put(first, last, Fixed(d, value));
    default:
        return {first, std::errc::invalid_argument};
    }
}

std::to_chars_result RoundedText(char* first, char* last, double value, std::chars_format format, int precision)
{
    if (!std::isfinite(value))
        return Put(first, last, NonFinite(value));
    if (precision < 0)
        precision = 6;
    const auto size = static_cast<std::size_t>(last - first);
    fmt::format_to_n_result<char*> written{};
    switch (format) {
    case std::chars_format::scientific:
        written = fmt::format_to_n(first, size, FMT_COMPILE("{:.{}e}"), value, precision);
        break;
    case std::chars_format::fixed:
        written = fmt::format_to_n(first, size, FMT_COMPILE("{:.{}f}"), value, precision);
        break;
    case std::chars_format::general:
        written = fmt::format_to_n(first, size, FMT_COMPILE("{:.{}g}"), value, precision);
        break;
    default:
        return {first, std::errc::invalid_argument};
    }
    if (written.size > size)
        return {last, std::errc::value_too_large};
    return {written.out, std::errc{}};
}

std::from_chars_result ReadDouble(const char* first, const char* last, double& value, std::chars_format format)
{
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative)
        ++p;
    if (StartsWithWord(p, last, "inf")) {
        p += StartsWithWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return {p, std::errc{}};
    }
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        // nan(letters, digits, underscores)
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_'))
                ++q;
            if (q != last && *q == ')')
                p = q + 1;
        }
        value = negative ? -std::nan("") : std::nan("");
        return {p, std::errc{}};
    }
    bool nonZero = false;
    std::size_t digits = 0;
    for (; p != last && IsDigit(*p); ++p, ++digits)
        nonZero |= *p != '0';
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && IsDigit(*p); ++p, ++digits)
            nonZero |= *p != '0';
    }
    if (digits == 0)
        return {first, std::errc::invalid_argument};
    const bool exponentAllowed = format != std::chars_format::fixed;
    if (exponentAllowed && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-'))
            ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q))
                ++q;
            p = q;
        }
    }
    const std::string text(first, p);
    const double result = std::strtod(text.c_str(), nullptr);
    if (std::isinf(result) || (result == 0 && nonZero))
        return {p, std::errc::result_out_of_range};
    value = result;
    return {p, std::errc{}};
}

}  // namespace tavrix::web
