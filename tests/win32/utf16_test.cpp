// The UTF-8 and UTF-16 crossings of the Win32 front end.

#include <string>

#include <gtest/gtest.h>

#include "platform/utf16.h"

namespace tavrix {
namespace {

struct Crossing {
    const char* utf8;
    const wchar_t* utf16;
};

class Utf16Test : public testing::TestWithParam<Crossing> {};

TEST_P(Utf16Test, converts_both_ways_unchanged)
{
    EXPECT_EQ(Utf16FromUtf8(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(Utf8FromUtf16(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf16Test,
                         testing::Values(Crossing{"", L""}, Crossing{"263.95", L"263.95"},
                                         Crossing{"Copyright \u00a9 2026", L"Copyright \u00a9 2026"},
                                         Crossing{"\u2248 40 %", L"\u2248 40 %"},
                                         Crossing{"\U0001F600!", L"\U0001F600!"}));

TEST(Utf16, ill_formed_text_becomes_replacement_characters_not_nothing)
{
    EXPECT_EQ(Utf16FromUtf8("1\xff"
                            "2"),
              L"1\ufffd2");
    EXPECT_EQ(Utf8FromUtf16(std::wstring(L"1") + wchar_t(0xD800) + L"2"), "1\ufffd"
                                                                          "2");
}

TEST(Utf16, embedded_nulls_travel_too) { EXPECT_EQ(Utf16FromUtf8(std::string("a\0b", 3)), std::wstring(L"a\0b", 3)); }

}  // namespace
}  // namespace tavrix
