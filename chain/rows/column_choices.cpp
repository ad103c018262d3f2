// The options read and checked: values given for every row, --column
// mappings, --quote, --date-order.

#include "chain/rows/column_choices.h"

#include <algorithm>
#include <variant>

#include "chain/rows/message_text.h"
#include "chain/rows/row_reader.h"

namespace tavrix::chain {

namespace {

// Turns the options as typed into checked values before any header is known. ReadColumnChoices
// settles the date order, then the values given for every row, then the --column mappings and the
// quotes, and collects them in one ColumnChoices. The first thing wrong ends the reading with an
// OptionError that quotes or names the option concerned. The text of each mapping is kept beside
// its header, because messages about later conflicts quote it.
std::string FieldList()
{
    std::string list;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        // The last name is joined by a word and the others by commas, so the list ends "symbol and
        // as_of".
        if (i > 0)
            list += i + 1 == kFieldCount ? " and " : ", ";
        list += kFieldNames[i];
    }
    return list;
}

std::string Mapping(std::string_view text) { return "--column " + QuotedForMessage(text); }

void ReadMappings(const ColumnOptions& options, ColumnChoices& choices)
{
    for (const std::string& text : options.columns) {
        // Only the first equals sign splits, so a header may hold one itself: "type=a=b" gives the
        // field type and the header "a=b".
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos)
            throw OptionError(Mapping(text) + ": give FIELD=HEADER, as --column type=Call/Put");
        const std::string_view name = std::string_view(text).substr(0, equals);
        const std::string header = text.substr(equals + 1);
        const std::optional<Field> field = FieldNamed(name);
        if (!field)
            throw OptionError(Mapping(text) + ": there is no field " + QuotedForMessage(name) + "; the fields are " +
                              FieldList());
        if (header.empty())
            throw OptionError(Mapping(text) + " names no column");
        const std::size_t f = IndexOf(*field);
        // A field mapped twice is refused even when both mappings name the same header.
        if (choices.header[f])
            throw OptionError(Mapping(choices.mapping[f]) + " and " + Mapping(text) + " both give the " +
                              std::string(NameOf(*field)) + " column; give one of them");
        for (std::size_t other = 0; other < kFieldCount; ++other) {
            // Compared with case, unlike names in the header: "Last" and "last" may be two
            // columns, and only the header can tell. FindColumns catches the pair when both find
            // one column.
            if (choices.header[other] == header)
                throw OptionError(Mapping(choices.mapping[other]) + " and " + Mapping(text) +
                                  " name the same column; a column holds one field");
        }
        choices.header[f] = header;
        choices.mapping[f] = text;
    }
}

void ReadQuotes(const std::string& text, ColumnChoices& choices)
{
    std::string_view rest = text;
    // Each turn takes the name up to the next comma, or all that is left. An empty text or a comma
    // at the end gives an empty name, which matches no quote: "bid," is refused after bid is
    // taken.
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        const std::optional<Quote> quote = QuoteNamed(name);
        if (!quote)
            throw OptionError("--quote " + QuotedForMessage(text) + ": " + QuotedForMessage(name) +
                              " is not price, bid, ask or mid");
        // Repeats are refused, so there are never more quotes than kinds, which the fixed array in
        // ChainLayout relies on.
        if (std::find(choices.quotes.begin(), choices.quotes.end(), *quote) != choices.quotes.end())
            throw OptionError("--quote " + QuotedForMessage(text) + " names " + std::string(NameOf(*quote)) + " twice");
        choices.quotes.push_back(*quote);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
}

DateOrder ReadDateOrder(const std::string& text)
{
    if (EqualIgnoringCase(text, "mdy"))
        return DateOrder::monthDayYear;
    if (EqualIgnoringCase(text, "dmy"))
        return DateOrder::dayMonthYear;
    throw OptionError("--date-order " + QuotedForMessage(text) +
                      " is not mdy (month/day/year, 01/15/2027) or dmy (day/month/year, 15/01/2027)");
}

}  // namespace

ColumnChoices ReadColumnChoices(const ColumnOptions& options)
{
    ColumnChoices choices;
    // First, for the dates given once are read in that order too.
    if (options.dateOrder)
        choices.dateOrder = ReadDateOrder(*options.dateOrder);
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        if (!options.shared[f])
            continue;
        const auto field = static_cast<Field>(f);
        FieldValue value = ReadField(field, *options.shared[f], choices.dateOrder);
        if (auto* reason = std::get_if<std::string>(&value)) {
            // The reason names the field as a column does: "as_of …" becomes "--as-of …".
            reason->replace(0, NameOf(field).size(), OptionName(field));
            throw OptionError(*reason);
        }
        choices.shared[f] = std::get<double>(value);
    }
    ReadMappings(options, choices);
    if (options.quotes)
        ReadQuotes(*options.quotes, choices);
    return choices;
}

}  // namespace tavrix::chain
