// Planning the columns: the header's names matched to the fields, what each
// input of the search comes from, and the values the options give every row.

#include "chain/rows/column_plan.h"

#include <algorithm>

#include "chain/rows/calendar_date.h"
#include "chain/rows/column_choices.h"
#include "chain/rows/header_messages.h"
#include "chain/rows/message_text.h"
#include "core/input_ranges.h"
#include "core/number_text.h"

namespace tavrix::chain {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Decides, for a header's names and the options, whether each input comes from a column, from a
// value shared by all rows or from the symbol. PlanColumns drives it: FindColumns places the
// fields, DecideUses picks the ones needed, and conflicts, gaps and unused options are refused
// before the layout is filled. The tables passed between these steps are indexed by field, with -1
// for a field that has no column. ReadHeader does the separate job of taking the header row off
// the input, leaving the block at the first data row.
std::string Name(Field field) { return std::string(NameOf(field)); }

// Joined without spaces, the way --quote takes them, so that a message shows the list as it could
// be typed.
std::string QuoteList(const std::vector<Quote>& quotes)
{
    std::string list;
    for (const Quote quote : quotes) {
        if (!list.empty())
            list += ',';
        list += NameOf(quote);
    }
    return list;
}

// Where each field's column is, as the header and the --column options say.
struct Found {
    std::array<int, kFieldCount> first;
    std::array<int, kFieldCount> second;  // a second column of the field's own name
};

// Works in two passes. The mappings come first and claim their columns, so that a column mapped to
// one field is not also found for another by its own name.
Found FindColumns(std::span<const std::string_view> names, const ColumnOptions& options, const ColumnChoices& choices)
{
    Found found;
    found.first.fill(-1);
    found.second.fill(-1);
    std::vector<bool> taken(names.size());
    // A column named by --column: as the header spells it or, when no column
    // does, in any case.
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        if (!choices.header[f])
            continue;
        const std::string& want = *choices.header[f];
        std::vector<int> matches;
        // A match in exact case wins over the others. With the columns "Last" and "last",
        // price=last finds the second alone, while price=LAST finds both in the second round and
        // is refused.
        for (const bool exactly : {true, false}) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (exactly ? names[i] == want : EqualIgnoringCase(names[i], want))
                    matches.push_back(static_cast<int>(i));
            }
            if (!matches.empty())
                break;
        }
        const std::string option = "--column " + QuotedForMessage(choices.mapping[f]);
        if (matches.empty())
            throw HeaderError(MissingColumn(
                names, options.delimiter, "no column named " + QuotedForMessage(want) + ", which " + option + " names",
                "give the name as the header has it (case aside)"));
        if (matches.size() > 1)
            throw HeaderError("the header has two columns named " + QuotedForMessage(want) + ", which " + option +
                              " names");
        // Two mappings of different texts can still find one column, when
        // the header's case decides it: the column found is what counts.
        const auto column = static_cast<std::size_t>(matches[0]);
        // For example, price=Last and bid=LAST differ as texts, but both find a lone column
        // "Last".
        for (std::size_t other = 0; other < f; ++other) {
            if (found.first[other] == matches[0])
                throw HeaderError("--column " + QuotedForMessage(choices.mapping[other]) + " and " + option +
                                  " both name the column " + QuotedForMessage(names[column]) + ", for " +
                                  Name(static_cast<Field>(other)) + " and " + Name(static_cast<Field>(f)) +
                                  "; a column holds one field");
        }
        found.first[f] = matches[0];
        taken[column] = true;
    }
    // The other fields by their own names, in any case.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<Field> field = FieldNamed(names[i]);
        // A mapped field ignores a column of its own name: with price=Close, a price column beside
        // Close is neither read nor counted as a duplicate.
        if (taken[i] || !field || choices.header[IndexOf(*field)])
            continue;
        int& first = found.first[IndexOf(*field)];
        int& second = found.second[IndexOf(*field)];
        // Two places are enough: a third column of the same name adds nothing, since the second
        // already gets a used field refused.
        if (first < 0)
            first = static_cast<int>(i);
        else if (second < 0)
            second = static_cast<int>(i);
    }
    return found;
}

// The quotes' fields are used, and of the rest those that are given or
// that nothing else stands in for.
struct Uses {
    std::array<bool, kFieldCount> used{};
    std::vector<Quote> quotes;
    bool typeFromSymbol = false;
    bool strikeFromSymbol = false;
    DaysFrom daysFrom = DaysFrom::days;
};

// Marks what is needed, whether or not it can be found. A required field that nothing gives is
// marked too, so that PlanColumns reports it as missing.
Uses DecideUses(const Found& found, const ColumnChoices& choices)
{
    Uses u;
    const auto column = [&](Field f) { return found.first[IndexOf(f)] >= 0; };
    const auto given = [&](Field f) { return column(f) || choices.shared[IndexOf(f)].has_value(); };
    const auto use = [&](Field f) { u.used[IndexOf(f)] = true; };

    u.quotes = choices.quotes;
    // Without --quote, mid is chosen only when there is no price and both bid and ask are columns.
    // With a bid alone the choice is price, and the message then asks for a price.
    if (u.quotes.empty())
        u.quotes = {given(Field::price) || !column(Field::bid) || !column(Field::ask) ? Quote::price : Quote::mid};
    for (const Quote quote : u.quotes) {
        if (quote == Quote::price)
            use(Field::price);
        if (quote == Quote::bid || quote == Quote::mid)
            use(Field::bid);
        if (quote == Quote::ask || quote == Quote::mid)
            use(Field::ask);
    }
    use(Field::spot);
    use(Field::rate);
    // The dividend is the one input that may be absent: it stays unused, and its shared value in
    // the layout remains 0.
    if (given(Field::dividend))
        use(Field::dividend);
    const bool symbol = column(Field::symbol);
    // The symbol stands in only for what is not given. If there is no symbol either, the field
    // itself is marked and reported as missing.
    u.typeFromSymbol = !given(Field::type) && symbol;
    use(u.typeFromSymbol ? Field::symbol : Field::type);
    u.strikeFromSymbol = !given(Field::strike) && symbol;
    use(u.strikeFromSymbol ? Field::symbol : Field::strike);
    // Days win over an expiry, and an expiry over the symbol. The last two need the as-of date as
    // well, to count from.
    if (given(Field::days)) {
        use(Field::days);
        // An expiry column by its name alone stays a column like any other;
        // one asked for beside the days is a contradiction.
        const std::size_t e = IndexOf(Field::expiry);
        if (choices.header[e] || choices.shared[e])
            throw HeaderError(
                "the days are given twice: by " + std::string(column(Field::days) ? "the days column" : "--days") +
                " and by " +
                (choices.shared[e] ? std::string("--expiry") : "--column " + QuotedForMessage(choices.mapping[e])) +
                "; give one of them");
    } else if (given(Field::expiry)) {
        u.daysFrom = DaysFrom::expiry;
        use(Field::expiry);
        use(Field::asOf);
    } else if (symbol) {
        u.daysFrom = DaysFrom::symbol;
        use(Field::symbol);
        use(Field::asOf);
    } else {
        use(Field::days);
    }
    return u;
}

// Fields given explicitly that nothing takes: most likely a mistake, which
// is better told than passed over.
void RejectUnused(const Uses& u, const Found& found, const ColumnChoices& choices)
{
    // A column found by its own name may go unused without complaint, as files often hold more
    // than is needed. Only a --column mapping or a value given for every row is held to be meant.
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        if (u.used[f] || (!choices.header[f] && !choices.shared[f]))
            continue;
        const auto field = static_cast<Field>(f);
        const std::string given =
            choices.shared[f] ? OptionName(field) : "--column " + QuotedForMessage(choices.mapping[f]);
        std::string why;
        if (field == Field::price || field == Field::bid || field == Field::ask) {
            why = "the quotes solved are " + QuoteList(u.quotes) + "; add " + Name(field) + " to --quote";
        } else if (field == Field::asOf) {
            // An as-of date goes unused only when the days are used directly. PlanColumns has
            // already refused missing days, so they come from a column or, failing that, from
            // --days.
            why = "the days come from " +
                  std::string(found.first[IndexOf(Field::days)] >= 0 ? "the days column" : "--days") +
                  ", not from expiry dates";
        } else {
            // Only the symbol can get here: the other fields are used whenever they are given, or
            // were refused in DecideUses.
            why = "the type, the strike and the days come from their own columns or options";
        }
        throw HeaderError(given + " is given, but nothing uses it: " + why);
    }
}

}  // namespace

// The choices are dropped, since only the throwing matters here. PlanColumns reads the options
// again for itself.
void CheckOptions(const ColumnOptions& options) { ReadColumnChoices(options); }

ChainLayout PlanColumns(std::span<const std::string_view> names, const ColumnOptions& options)
{
    const ColumnChoices choices = ReadColumnChoices(options);
    const Found found = FindColumns(names, options, choices);
    const Uses u = DecideUses(found, choices);

    // A column twice, or a column and an option for one field, in the order
    // of the header.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A repeated column matters only for a field in use, but a column and an option for one
        // field are refused even when the field is not used.
        for (std::size_t f = 0; f < kFieldCount; ++f) {
            const auto field = static_cast<Field>(f);
            if (u.used[f] && found.second[f] == static_cast<int>(i))
                throw HeaderError("the header has two columns named " + Name(field));
            if (found.first[f] == static_cast<int>(i) && choices.shared[f])
                throw HeaderError(Name(field) + " is both a column and " + OptionName(field) + "; give one of them");
        }
    }
    // After this loop each used field has a column or a shared value, and the loop above made sure
    // it does not have both.
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        if (!u.used[f] || found.first[f] >= 0 || choices.shared[f])
            continue;
        const auto field = static_cast<Field>(f);
        if (field == Field::asOf)
            throw HeaderError(std::string(u.daysFrom == DaysFrom::symbol ? "the symbols' expiries" : "expiry dates") +
                              " need the date the days are counted from: give --as-of DATE, or an as_of column");
        if (field == Field::bid || field == Field::ask)
            throw HeaderError(
                MissingColumn(names, options.delimiter,
                              "no column named " + Name(field) + ", which --quote " + QuoteList(u.quotes) + " needs",
                              "add one, or name it with --column " + Name(field) + "=HEADER"));
        throw HeaderError(MissingColumn(names, options.delimiter, "no column named " + Name(field),
                                        "add one, or give " + OptionName(field) + " for every row"));
    }
    RejectUnused(u, found, choices);

    ChainLayout layout;
    layout.delimiter = options.delimiter;
    layout.fieldCount = names.size();
    layout.greeks = options.greeks;
    layout.exact = options.exact;
    layout.dateOrder = choices.dateOrder;
    layout.typeFromSymbol = u.typeFromSymbol;
    layout.strikeFromSymbol = u.strikeFromSymbol;
    layout.daysFrom = u.daysFrom;
    layout.quoteCount = u.quotes.size();
    // Fits, because the quotes are distinct and the array has a place for each kind.
    std::copy(u.quotes.begin(), u.quotes.end(), layout.quotes.begin());
    // Needed because the array starts as zeros, and 0 would mean the first column.
    layout.position.fill(-1);
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        if (!u.used[f])
            continue;
        layout.position[f] = found.first[f];
        // The 0.0 is a filler for fields read from a column; a used field without one has its
        // shared value by now.
        layout.shared[f] = choices.shared[f].value_or(0.0);
    }

    // Expiry and as-of both given once: the days are the same for every row.
    const std::size_t e = IndexOf(Field::expiry);
    const std::size_t a = IndexOf(Field::asOf);
    if (layout.daysFrom == DaysFrom::expiry && layout.position[e] < 0 && layout.position[a] < 0) {
        // Both are days since 1970-01-01, so the difference is the count: from 2027-01-15 to
        // 2027-02-15 it is 31. The same day twice gives 0, which is accepted.
        const double count = layout.shared[e] - layout.shared[a];
        const auto date = [](double n) { return DateText(sys_days{days{static_cast<int>(n)}}); };
        if (count < 0)
            throw OptionError("--expiry " + date(layout.shared[e]) + " is before --as-of " + date(layout.shared[a]));
        if (count > kDaysRange.max)
            throw OptionError("--expiry " + date(layout.shared[e]) + " is more than " + WriteNumber(kDaysRange.max) +
                              " days after --as-of " + date(layout.shared[a]));
        // From here on the layout looks as if --days had been given. The days had no column, so
        // their position is still -1 and their shared slot is free.
        layout.daysFrom = DaysFrom::days;
        layout.shared[IndexOf(Field::days)] = count;
    }

    for (std::size_t f = 0; f < kFieldCount; ++f) {
        if (layout.position[f] >= 0)
            layout.readOrder[layout.readCount++] = static_cast<Field>(f);
    }
    // Fields were gathered in the order of the enum; a header "strike,spot,type" turns them into
    // strike, spot, type. No two share a column, so the order is never a tie.
    std::sort(layout.readOrder.begin(), layout.readOrder.begin() + static_cast<std::ptrdiff_t>(layout.readCount),
              [&](Field x, Field y) { return layout.position[IndexOf(x)] < layout.position[IndexOf(y)]; });
    return layout;
}

// Goes through the blocks until one holds a row, and returns nothing only when the reader has no
// further block.
std::optional<Header> ReadHeader(BlockReader& reader, RowBlock& block, char delimiter)
{
    for (;;) {
        if (!reader.Next(block))
            return std::nullopt;
        Header header;
        // The record of the overlong row moves to the header and is cleared in the block, so that
        // it is not met again among the data rows.
        if (block.skipped) {
            header.line = block.firstLine;
            header.skipped = block.skipped;
            block.skipped.reset();
            return header;
        }
        // Stays 0 when the block yields no row, which is how the check below tells a blank block
        // from one with the header.
        std::uint64_t dataLine = 0;
        const std::size_t end = ForEachRow(block, delimiter, [&](std::uint64_t line, const RowScanner::Row& row) {
            std::vector<std::string_view> fields;
            std::string scratch;
            header.text.assign(block.bytes, row.begin, row.end - row.begin);
            header.quoteLeftOpen = SplitFields(header.text, delimiter, fields, scratch) == RowFault::quoteLeftOpen;
            // The views own no text, and scratch ends with this call, so the names are copied into
            // strings.
            header.names.assign(fields.begin(), fields.end());
            header.line = line;
            // A line end of two bytes is CR LF, one of a single byte is not.
            header.endsInCrLf = row.terminated && row.next - row.end == 2;
            dataLine = line + row.lineBreaks + (row.terminated ? 1 : 0);
            return false;
        });
        // A block of blank lines only: the header is further on.
        if (dataLine > 0) {
            // The bytes and the line number move together, so that lines reported for data rows
            // still count from the top of the input.
            block.bytes.erase(0, end);
            block.firstLine = dataLine;
            return header;
        }
    }
}

}  // namespace tavrix::chain
