// The option types the calculator prices, the names its list shows for them
// and the one it starts with.
#pragma once

#include <string_view>

namespace tavrix {

// Index of the option-type list; the list is sorted, so "Call" comes first.
enum OptionType : int { Call = 0, Put = 1 };

// The list's entries, indexed by OptionType.
inline constexpr std::string_view kOptionTypeNames[] = {"Call", "Put"};

// A sorted list puts each name at its own index only while the names are in
// alphabetical order.
static_assert(kOptionTypeNames[Call] < kOptionTypeNames[Put], "the option-type names must sort in index order");

inline constexpr OptionType kDefaultOptionType = Call;

}  // namespace tavrix
