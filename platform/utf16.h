#pragma once

// Text between UTF-8, which the program speaks inside, and the UTF-16 of
// the Windows API, at the places where the two meet.

#include <string>
#include <string_view>

namespace tavrix {

// Ill-formed input becomes U+FFFD rather than being dropped.
std::wstring Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::wstring_view text);

}  // namespace tavrix
