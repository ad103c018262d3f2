#pragma once

// A field that holds a number: plain decimal text from its first character
// to its last.

#include <optional>
#include <string_view>

namespace tavrix::chain {

// An optional sign, digits with an optional point, an optional exponent,
// and nothing else. The value is the text's, correctly rounded however
// many digits it has: what the calculator reads from the same text, which
// looks at no more than its first 399 characters. Beyond the range of a
// double, infinity or zero. Nothing when the text is not all a number.
std::optional<double> ReadWholeNumber(std::string_view text);

}  // namespace tavrix::chain
