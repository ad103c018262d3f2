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

}  // namespace tavrix
