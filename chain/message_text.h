#pragma once

// Text from the input quoted in a message, so that every message stays one
// readable line whatever the input held.

#include <string>
#include <string_view>

namespace tavrix::chain {

// The text between double quotes, with control characters written as
// escapes.
std::string QuotedForMessage(std::string_view text);

}  // namespace tavrix::chain
