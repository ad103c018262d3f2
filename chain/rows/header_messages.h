#pragma once

// What a header that lacks a column is told: what it holds instead, and
// what went wrong where that can be told (another delimiter, UTF-16 or
// UTF-32 text).

#include <span>
#include <string>
#include <string_view>

#include "chain/rows/fields.h"

namespace tavrix::chain {

// "no column named days; the header has 5 columns: \"type\", …; " and then
// `advice`, or in its place what the header shows to be wrong.
std::string MissingColumn(std::span<const std::string_view> names, char delimiter, std::string_view what,
                          std::string_view advice);

// The header's names, quoted, for a message: "the header has 5 columns: …".
std::string HeaderShown(std::span<const std::string_view> names);

}  // namespace tavrix::chain
