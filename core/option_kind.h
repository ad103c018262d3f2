#pragma once

// The text that names an option's kind: "call", "put", "c" or "p" in any
// case, the whole text. The window's list, tavrix-chain's type column and
// the Python module's kind arrays all read it here.

#include <cstddef>
#include <optional>
#include <string_view>

#include "pricing/option_terms.h"

namespace tavrix {

namespace detail {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace detail

// The kind the text names, nothing for any other text. Inline: the chain
// reads one per row.
constexpr std::optional<OptionKind> OptionKindNamed(std::string_view text)
{
    // No name is longer than four letters; longer text is no name.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    char lower[4] = {};
    for (std::size_t i = 0; i < text.size(); ++i)
        lower[i] = detail::LowerAscii(text[i]);
    const std::string_view name(lower, text.size());
    if (name == "call" || name == "c")
        return OptionKind::call;
    if (name == "put" || name == "p")
        return OptionKind::put;
    return std::nullopt;
}

// The same for text of 32-bit code points, as NumPy stores unicode arrays.
std::optional<OptionKind> OptionKindNamed(const char32_t* text, std::size_t length);

// The names the calculator's option-type list shows, indexed by kind. The
// list is sorted, so each name lands at its kind's index only while the
// names are in alphabetical order.
inline constexpr std::string_view kOptionKindNames[] = {"Call", "Put"};
static_assert(kOptionKindNames[static_cast<int>(OptionKind::call)] <
                  kOptionKindNames[static_cast<int>(OptionKind::put)],
              "the option-kind names must sort in the kinds' order");

}  // namespace tavrix
