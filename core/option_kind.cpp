// Reads the names of an option's kind from text of code points.
#include "core/option_kind.h"

#include <array>
#include <cstddef>

namespace tavrix {

std::optional<OptionKind> OptionKindNamed(const char32_t* text, std::size_t length)
{
    std::array<char, 4> ascii{};
    if (length > ascii.size())
        return std::nullopt;
    for (std::size_t i = 0; i < length; ++i) {
        // Outside ASCII no code point spells a name; NUL stands in for it,
        // which spells none either.
        ascii[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '\0';
    }
    return OptionKindNamed(std::string_view(ascii.data(), length));
}

}  // namespace tavrix
