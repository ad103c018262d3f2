#pragma once

// A field that holds a number: plain decimal text from its first character
// to its last.

#include <optional>
#include <string_view>

namespace tavrix::chain {

// An optional sign, digits with an optional point, an optional exponent,
// and nothing else; read as the calculator reads the same text. Nothing
// when the text is not all a number.
std::optional<double> ReadWholeNumber(std::string_view text);

}  // namespace tavrix::chain
