// The messages the calculator's windows show: the two of a bad field, and
// the answer to F1.
#pragma once

#include <string>
#include <string_view>

namespace tavrix {

inline constexpr std::string_view kEnterNumberMessage = "Please enter a number.";

// "Please enter a number between %1 and %2." with both bounds filled in.
inline std::string RangeMessage(std::string_view min, std::string_view max)
{
    std::string text = "Please enter a number between ";
    text += min;
    text += " and ";
    text += max;
    text += '.';
    return text;
}

// The program carries no help file, so F1 in any of its windows says this.
inline constexpr std::string_view kNoHelpMessage = "Failed to launch help.";

}  // namespace tavrix
