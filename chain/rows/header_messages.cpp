// Messages about the header: what it holds, quoted, and a delimiter that
// would have found more of the fields.

#include "chain/rows/header_messages.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "chain/rows/message_text.h"

namespace tavrix::chain {

namespace {

// How much of the header a message shows.
constexpr std::size_t kLongestQuotedHeader = 40;
constexpr std::size_t kLongestQuotedName = 24;
constexpr std::size_t kLongestNameList = 80;

using namespace std::literals;

std::string ReadsUtf8(std::string_view from)
{
    return "tavrix-chain reads UTF-8, which iconv -f " + std::string(from) + " -t UTF-8 makes of it";
}

// Text of two or four bytes a character, as spreadsheets on Windows save
// "Unicode text", told from what its header starts with or, without a
// byte-order mark, from where its zero bytes fall: the high bytes of
// Latin letters, digits and punctuation, which a header is made of. A
// stray zero byte or two in a UTF-8 header is no such pattern.
std::optional<std::string> WrongEncoding(std::span<const std::string_view> names, char delimiter)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += delimiter;
        text += names[i];
    }
    // UTF-32's marks first: the little-endian one starts as UTF-16's does.
    if (text.starts_with("\xFF\xFE\0\0"sv) || text.starts_with("\0\0\xFE\xFF"sv))
        return "the input is UTF-32 text (it starts with a UTF-32 byte-order mark); " + ReadsUtf8("UTF-32");
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return "the input is UTF-16 text (it starts with a UTF-16 byte-order mark); " + ReadsUtf8("UTF-16");

    // The zero bytes by their place in each group of four bytes. A
    // character's last bytes may lie past the end of the text shown (the
    // reader cut the row at the line feed's own byte), so only whole
    // groups are counted.
    const std::size_t groups = text.size() / 4;
    if (groups < 2)
        return std::nullopt;
    std::array<std::size_t, 4> zeros{};
    for (std::size_t i = 0; i < groups * 4; ++i)
        zeros[i % 4] += text[i] == '\0' ? 1 : 0;
    // Nearly all zero where a pattern has them, and nearly none elsewhere.
    const auto all = [&](std::size_t place) { return zeros[place] * 10 >= groups * 9; };
    const auto none = [&](std::size_t place) { return zeros[place] * 10 <= groups; };
    const struct {
        std::array<bool, 4> zero;
        std::string_view name;
        std::string_view shape;
    } kPatterns[] = {
        {{false, true, true, true}, "UTF-32LE", "three of every four bytes of the header are 0"},
        {{true, true, true, false}, "UTF-32BE", "three of every four bytes of the header are 0"},
        {{false, true, false, true}, "UTF-16LE", "every other byte of the header is 0"},
        {{true, false, true, false}, "UTF-16BE", "every other byte of the header is 0"},
    };
    for (const auto& pattern : kPatterns) {
        bool matches = true;
        for (std::size_t place = 0; place < 4 && matches; ++place)
            matches = pattern.zero[place] ? all(place) : none(place);
        if (matches) {
            const std::string_view family = pattern.name.substr(0, 6);
            return "the input is likely " + std::string(family) + " text without a byte-order mark (" +
                   std::string(pattern.shape) + "); " + ReadsUtf8(pattern.name);
        }
    }
    return std::nullopt;
}

// How many of the fields the header names when split at this delimiter.
std::size_t FieldsFound(std::span<const std::string_view> names, char delimiter)
{
    std::array<bool, kFieldCount> found{};
    for (std::string_view name : names) {
        for (;;) {
            const std::size_t at = name.find(delimiter);
            if (const std::optional<Field> field = FieldNamed(name.substr(0, at)))
                found[IndexOf(*field)] = true;
            if (at == std::string_view::npos)
                break;
            name.remove_prefix(at + 1);
        }
    }
    return static_cast<std::size_t>(std::count(found.begin(), found.end(), true));
}

// A delimiter that would find more of the fields in the header than this
// one does, or nothing.
std::optional<char> BetterDelimiter(std::span<const std::string_view> names, char delimiter)
{
    std::optional<char> better;
    std::size_t most = FieldsFound(names, delimiter);
    for (const char candidate : {',', ';', '\t', '|'}) {
        if (candidate == delimiter)
            continue;
        const std::size_t found = FieldsFound(names, candidate);
        if (found > most) {
            most = found;
            better = candidate;
        }
    }
    return better;
}

}  // namespace

std::string HeaderShown(std::span<const std::string_view> names)
{
    std::string shown =
        "the header has " + std::to_string(names.size()) + (names.size() == 1 ? " column: " : " columns: ");
    if (names.size() == 1)
        return shown + QuotedForMessage(names[0], kLongestQuotedHeader);
    return shown + QuotedListForMessage(names, kLongestQuotedName, kLongestNameList);
}

std::string MissingColumn(std::span<const std::string_view> names, char delimiter, std::string_view what,
                          std::string_view advice)
{
    if (std::optional<std::string> encoding = WrongEncoding(names, delimiter))
        return std::move(*encoding);
    const std::string message = std::string(what) + "; " + HeaderShown(names);
    if (const std::optional<char> better = BetterDelimiter(names, delimiter)) {
        if (*better == '\t')
            return message + " \xE2\x80\x94 is the delimiter a tab? (--delimiter tab)";
        return message + " \xE2\x80\x94 is the delimiter '" + *better + "'? (--delimiter '" + *better + "')";
    }
    return message + "; " + std::string(advice);
}

}  // namespace tavrix::chain
