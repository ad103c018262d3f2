// The names of the fields and the quotes.

#include "chain/rows/fields.h"

namespace tavrix::chain {

namespace {

// Finds the field or quote a user's name stands for by searching the name tables, where a name's
// index is the value of its enumerator. Case is ignored for ASCII letters alone, whatever the
// locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    // Also keeps the loop below within b, as it counts by the length of a.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

std::optional<Field> FieldNamed(std::string_view name)
{
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (EqualIgnoringCase(name, kFieldNames[i]))
            return static_cast<Field>(i);
    }
    return std::nullopt;
}

std::string OptionName(Field field)
{
    // Options are spelt with hyphens, the column with an underscore.
    if (field == Field::asOf)
        return "--as-of";
    return "--" + std::string(NameOf(field));
}

std::optional<Quote> QuoteNamed(std::string_view name)
{
    for (std::size_t i = 0; i < kQuoteKinds; ++i) {
        if (EqualIgnoringCase(name, kQuoteNames[i]))
            return static_cast<Quote>(i);
    }
    return std::nullopt;
}

}  // namespace tavrix::chain
