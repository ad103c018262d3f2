// Reads the names of an option's kind ("call", "put", "c", "p", any case).
#include "python/option_kind.h"

#include <array>
#include <cstddef>

namespace tavrix::python {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<bool> IsCallNamed(std::string_view text)
{
    // No name is longer than four letters; longer text is no name.
    std::array<char, 4> lower{};
    if (text.size() > lower.size())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        lower[i] = LowerAscii(text[i]);
    const std::string_view name(lower.data(), text.size());
    if (name == "call" || name == "c")
        return true;
    if (name == "put" || name == "p")
        return false;
    return std::nullopt;
}

std::optional<bool> IsCallNamed(const char32_t* text, std::size_t length)
{
    std::array<char, 4> ascii{};
    if (length > ascii.size())
        return std::nullopt;
    for (std::size_t i = 0; i < length; ++i) {
        // Outside ASCII no code point spells a name; NUL stands in for it,
        // which spells none either.
        ascii[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '\0';
    }
    return IsCallNamed(std::string_view(ascii.data(), length));
}

}  // namespace tavrix::python
