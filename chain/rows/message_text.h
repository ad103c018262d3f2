#pragma once

// Text from the input quoted in a message, so that every message stays one
// readable line whatever the input held.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavrix::chain {

// The text between double quotes, with control characters, quotes and
// backslashes written as escapes ("a \"b\"\n" for a "b" and a line feed),
// and characters that would not show, a byte-order mark or a no-break
// space, as their code points ("\uFEFFcall").
// Text longer than `longest` bytes is cut at a character's start and
// ends in "…".
std::string QuotedForMessage(std::string_view text, std::size_t longest = std::string_view::npos);

// The text as it is, cut at `longest` bytes like QuotedForMessage: for text
// known to be plain, such as a number.
std::string ShortenedForMessage(std::string_view text, std::size_t longest);

// Texts quoted and separated by commas, each cut at `longestEach`, as many
// as fit in about `longest` bytes, then "…".
std::string QuotedListForMessage(std::span<const std::string_view> texts, std::size_t longestEach, std::size_t longest);

}  // namespace tavrix::chain
