// Quoting input text in messages.

#include "chain/rows/message_text.h"

namespace tavrix::chain {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Cuts text to at most `longest` bytes, at the start of a character; true
// when it was cut.
bool Cut(std::string_view& text, std::size_t longest)
{
    if (text.size() <= longest)
        return false;
    std::size_t at = longest;
    while (at > 0 && !StartsCharacter(text[at]))
        --at;
    text = text.substr(0, at);
    return true;
}

}  // namespace

std::string ShortenedForMessage(std::string_view text, std::size_t longest)
{
    const bool cut = Cut(text, longest);
    std::string shown(text);
    if (cut)
        shown += kEllipsis;
    return shown;
}

std::string QuotedForMessage(std::string_view text, std::size_t longest)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const bool cut = Cut(text, longest);
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xf];
        } else {
            quoted += c;
        }
    }
    if (cut)
        quoted += kEllipsis;
    quoted += '"';
    return quoted;
}

std::string QuotedListForMessage(std::span<const std::string_view> texts, std::size_t longestEach,
                                 std::size_t longest)
{
    std::string list;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string next = (i > 0 ? ", " : "") + QuotedForMessage(texts[i], longestEach);
        if (i > 0 && list.size() + next.size() > longest) {
            list += ", ";
            list += kEllipsis;
            break;
        }
        list += next;
    }
    return list;
}

}  // namespace tavrix::chain
