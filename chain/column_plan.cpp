// Planning the columns: the header's names matched to the inputs, and the
// values the options give every row.

#include "chain/column_plan.h"

#include <algorithm>
#include <variant>

#include "chain/message_text.h"
#include "chain/row_reader.h"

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

// How many of the inputs the header names when split at this delimiter.
std::size_t ColumnsFound(std::span<const std::string_view> names, char delimiter)
{
    std::array<bool, kColumnCount> found{};
    for (std::string_view name : names) {
        for (;;) {
            const std::size_t at = name.find(delimiter);
            if (const std::optional<Column> column = ColumnNamed(name.substr(0, at)))
                found[static_cast<std::size_t>(*column)] = true;
            if (at == std::string_view::npos)
                break;
            name.remove_prefix(at + 1);
        }
    }
    return static_cast<std::size_t>(std::count(found.begin(), found.end(), true));
}

// A delimiter that would find more of the inputs in the header than this
// one does, or nothing.
std::optional<char> BetterDelimiter(std::span<const std::string_view> names, char delimiter)
{
    std::optional<char> better;
    std::size_t most = ColumnsFound(names, delimiter);
    for (const char candidate : {',', ';', '\t', '|'}) {
        if (candidate == delimiter)
            continue;
        const std::size_t found = ColumnsFound(names, candidate);
        if (found > most) {
            most = found;
            better = candidate;
        }
    }
    return better;
}

// Why a header without this column is not enough, and what it holds
// instead, so that a wrong delimiter, another encoding or stray bytes show.
std::string MissingColumn(std::span<const std::string_view> names, char delimiter, Column column)
{
    const std::string name(NameOf(column));
    if (!names.empty() && StartsWithUtf16ByteOrderMark(names[0]))
        return "the input is UTF-16 text (it starts with a UTF-16 byte-order mark); tavrix-chain reads UTF-8, "
               "which iconv -f UTF-16 -t UTF-8 makes of it";
    std::string message = "no column named " + name + "; the header has " + std::to_string(names.size()) +
                          (names.size() == 1 ? " column: " : " columns: ");
    if (names.size() == 1)
        message += QuotedForMessage(names[0], kLongestQuotedHeader);
    else
        message += QuotedListForMessage(names, kLongestQuotedName, kLongestNameList);
    if (const std::optional<char> better = BetterDelimiter(names, delimiter)) {
        if (*better == '\t')
            return message + " \xE2\x80\x94 is the delimiter a tab? (--delimiter tab)";
        return message + " \xE2\x80\x94 is the delimiter '" + *better + "'? (--delimiter '" + *better + "')";
    }
    return message + "; add one, or give --" + name + " for every row";
}

}  // namespace

std::optional<Column> ColumnNamed(std::string_view name)
{
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        if (EqualIgnoringCase(name, kColumnNames[i]))
            return static_cast<Column>(i);
    }
    return std::nullopt;
}

std::array<double, kColumnCount> ReadSharedValues(const ColumnOptions& options)
{
    std::array<double, kColumnCount> values{};
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (!options.shared[c])
            continue;
        FieldValue value = ReadField(static_cast<Column>(c), *options.shared[c]);
        if (auto* reason = std::get_if<std::string>(&value))
            throw OptionError("--" + *reason);
        values[c] = std::get<double>(value);
    }
    return values;
}

ChainLayout PlanColumns(std::span<const std::string_view> names, const ColumnOptions& options)
{
    ChainLayout layout;
    layout.shared = ReadSharedValues(options);
    layout.delimiter = options.delimiter;
    layout.fieldCount = names.size();
    layout.position.fill(-1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<Column> column = ColumnNamed(names[i]);
        if (!column)
            continue;
        const auto c = static_cast<std::size_t>(*column);
        const std::string name(NameOf(*column));
        if (layout.position[c] >= 0)
            throw HeaderError("the header has two columns named " + name);
        if (options.shared[c])
            throw HeaderError(name + " is both a column and --" + name + "; give one of them");
        layout.position[c] = static_cast<int>(i);
        layout.readOrder[layout.readCount++] = *column;
    }
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (layout.position[c] < 0 && !options.shared[c])
            throw HeaderError(MissingColumn(names, options.delimiter, static_cast<Column>(c)));
    }
    return layout;
}

std::optional<Header> ReadHeader(BlockReader& reader, RowBlock& block, char delimiter)
{
    for (;;) {
        if (!reader.Next(block))
            return std::nullopt;
        Header header;
        if (block.skipped) {
            header.line = block.firstLine;
            header.skipped = block.skipped;
            block.skipped.reset();
            return header;
        }
        std::uint64_t dataLine = 0;
        const std::size_t end = ForEachRow(block, delimiter, [&](std::uint64_t line, const RowScanner::Row& row) {
            std::vector<std::string_view> fields;
            std::string scratch;
            header.text.assign(block.bytes, row.begin, row.end - row.begin);
            header.quoteLeftOpen = SplitFields(header.text, delimiter, fields, scratch) == RowFault::quoteLeftOpen;
            header.names.assign(fields.begin(), fields.end());
            header.line = line;
            dataLine = line + row.lineBreaks + (row.terminated ? 1 : 0);
            return false;
        });
        // A block of blank lines only: the header is further on.
        if (dataLine > 0) {
            block.bytes.erase(0, end);
            block.firstLine = dataLine;
            return header;
        }
    }
}

}  // namespace tavrix::chain
