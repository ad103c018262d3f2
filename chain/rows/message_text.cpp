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

// Characters that show as nothing, or as a plain space, on a terminal, but
// make a field other than it looks: a byte-order mark left inside a row by
// files joined together, zero-width spaces and joiners, direction marks,
// the word joiner, a soft hyphen, a no-break space and the line and
// paragraph separators. Their UTF-8 bytes, and the code point shown.
struct Invisible {
    std::string_view bytes;
    std::string_view shown;
};
constexpr Invisible kInvisibles[] = {
    {"\xEF\xBB\xBF", "\\uFEFF"}, {"\xE2\x80\x8B", "\\u200B"}, {"\xE2\x80\x8C", "\\u200C"}, {"\xE2\x80\x8D", "\\u200D"},
    {"\xE2\x80\x8E", "\\u200E"}, {"\xE2\x80\x8F", "\\u200F"}, {"\xE2\x80\xA8", "\\u2028"}, {"\xE2\x80\xA9", "\\u2029"},
    {"\xE2\x81\xA0", "\\u2060"}, {"\xC2\xA0", "\\u00A0"},     {"\xC2\xAD", "\\u00AD"},
};

// The invisible character text starts with, or nothing.
const Invisible* InvisibleAt(std::string_view text)
{
    if (text.empty() || (text[0] != '\xEF' && text[0] != '\xE2' && text[0] != '\xC2'))
        return nullptr;
    for (const Invisible& invisible : kInvisibles) {
        if (text.starts_with(invisible.bytes))
            return &invisible;
    }
    return nullptr;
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
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (const Invisible* invisible = InvisibleAt(text.substr(i))) {
            quoted += invisible->shown;
            i += invisible->bytes.size() - 1;
        } else if (c == '\n') {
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

std::string QuotedListForMessage(std::span<const std::string_view> texts, std::size_t longestEach, std::size_t longest)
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
