// Messages about the header: what it holds, quoted, and a delimiter that
// would have found more of the fields.

#include "chain/rows/header_messages.h"

#include <algorithm>
#include <array>
#include <optional>

#include "chain/rows/message_text.h"

namespace tavrix::chain {

namespace {

// How much of the header a message shows.
constexpr std::size_t kLongestQuotedHeader = 40;
constexpr std::size_t kLongestQuotedName = 24;
constexpr std::size_t kLongestNameList = 80;

bool StartsWithUtf16ByteOrderMark(std::string_view text)
{
    return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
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
    std::string shown = "the header has " + std::to_string(names.size()) + (names.size() == 1 ? " column: " : " columns: ");
    if (names.size() == 1)
        return shown + QuotedForMessage(names[0], kLongestQuotedHeader);
    return shown + QuotedListForMessage(names, kLongestQuotedName, kLongestNameList);
}

std::string MissingColumn(std::span<const std::string_view> names, char delimiter, std::string_view what,
                          std::string_view advice)
{
    if (!names.empty() && StartsWithUtf16ByteOrderMark(names[0]))
        return "the input is UTF-16 text (it starts with a UTF-16 byte-order mark); tavrix-chain reads UTF-8, "
               "which iconv -f UTF-16 -t UTF-8 makes of it";
    const std::string message = std::string(what) + "; " + HeaderShown(names);
    if (const std::optional<char> better = BetterDelimiter(names, delimiter)) {
        if (*better == '\t')
            return message + " \xE2\x80\x94 is the delimiter a tab? (--delimiter tab)";
        return message + " \xE2\x80\x94 is the delimiter '" + *better + "'? (--delimiter '" + *better + "')";
    }
    return message + "; " + std::string(advice);
}

}  // namespace tavrix::chain
