// The calculator's option-type list: one entry per option kind, at the
// kind's own index, and the one it starts with.
#pragma once

#include "core/option_kind.h"

namespace tavrix {

// Index of the option-type list, the kind's value; the list is sorted, so
// "Call" comes first.
enum OptionType : int { Call = static_cast<int>(OptionKind::call), Put = static_cast<int>(OptionKind::put) };

// The list's entries, indexed by OptionType.
inline constexpr const auto& kOptionTypeNames = kOptionKindNames;

inline constexpr OptionType kDefaultOptionType = Call;

}  // namespace tavrix
