#pragma once

// The text that names an option's kind, as tavrix-chain reads its type
// column: "call", "put", "c" or "p" in any case, the whole text.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavrix::python {

// True for a call, false for a put, nothing for any other text.
std::optional<bool> IsCallNamed(std::string_view text);

// The same for text of 32-bit code points, as NumPy stores unicode arrays.
std::optional<bool> IsCallNamed(const char32_t* text, std::size_t length);

}  // namespace tavrix::python
