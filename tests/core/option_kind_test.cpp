// The one reader of an option's kind, which the window's list, the chain's
// type column and the module's kind arrays share: the whole text must be
// one of the four names, in any case, and text of code points reads as its
// bytes would.
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/option_kind.h"

namespace {

using tavrix::OptionKind;
using tavrix::OptionKindNamed;

struct KindCase {
    std::u32string_view text;
    std::optional<OptionKind> kind;
};

const KindCase kCases[] = {
    {U"call", OptionKind::call},
    {U"CALL", OptionKind::call},
    {U"cAlL", OptionKind::call},
    {U"c", OptionKind::call},
    {U"C", OptionKind::call},
    {U"put", OptionKind::put},
    {U"PUT", OptionKind::put},
    {U"Put", OptionKind::put},
    {U"p", OptionKind::put},
    {U"P", OptionKind::put},
    // Not the whole text, more than a name, or no name.
    {U"", std::nullopt},
    {U"ca", std::nullopt},
    {U"cal", std::nullopt},
    {U"pu", std::nullopt},
    {U"calls", std::nullopt},
    {U"puts", std::nullopt},
    {U" call", std::nullopt},
    {U"call ", std::nullopt},
    {U"c ", std::nullopt},
    {U"x", std::nullopt},
    {U"1", std::nullopt},
    {std::u32string_view(U"c\0", 2), std::nullopt},
    // Look-alikes beyond ASCII, and code points whose low byte is a
    // name's letter: not names.
    {U"\u0441all", std::nullopt},  // Cyrillic es
    {U"p\u00FCt", std::nullopt},
    {U"\u0163", std::nullopt},    // low byte 'c'
    {U"\u0170ut", std::nullopt},  // low byte 'p'
};

std::string Narrow(std::u32string_view text)
{
    std::string bytes;
    for (char32_t c : text)
        bytes += static_cast<char>(c);  // the low byte, to try a name in it
    return bytes;
}

TEST(OptionKindNamed, reads_the_four_names_in_any_case_and_nothing_else)
{
    for (const KindCase& c : kCases) {
        const std::string shown = Narrow(c.text);
        EXPECT_EQ(OptionKindNamed(c.text.data(), c.text.size()), c.kind) << "code points \"" << shown << "\"";
        // Text of bytes: ASCII as it is; beyond ASCII the low byte alone
        // would spell a name, as it must not.
        bool ascii = true;
        for (char32_t ch : c.text)
            ascii = ascii && ch < 0x80;
        if (ascii) {
            EXPECT_EQ(OptionKindNamed(std::string_view(shown)), c.kind) << "bytes \"" << shown << "\"";
        }
    }
}

// UTF-8 text beyond ASCII is bytes of 0x80 and above, none of them a letter.
TEST(OptionKindNamed, reads_no_name_in_utf8_beyond_ascii)
{
    for (std::string_view text : {"\xD1\x81"
                                  "all",
                                  "p\xC3\xBCt",
                                  "\xE2\x84\xAA"
                                  "all",
                                  "\xC3\xA7"})
        EXPECT_EQ(OptionKindNamed(text), std::nullopt) << text;
    static_assert(OptionKindNamed("Call") == OptionKind::call, "read at compile time too");
}

}  // namespace
