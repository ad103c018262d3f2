// Planning the columns: the header's names matched to the inputs, and the
// values the options give every row.

#include "chain/column_plan.h"

#include <variant>

#include "chain/row_reader.h"

namespace tavrix::chain {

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
        if (layout.position[c] >= 0 || options.shared[c])
            continue;
        const std::string name(kColumnNames[c]);
        throw HeaderError("the header has no column named " + name + "; add one, or give --" + name +
                          " for every row");
    }
    return layout;
}

std::optional<Header> ReadHeader(BlockReader& reader, RowBlock& block, char delimiter)
{
    for (;;) {
        if (!reader.Next(block))
            return std::nullopt;
        Header header;
        std::uint64_t dataLine = 0;
        const std::size_t end = ForEachRow(block, delimiter, [&](std::uint64_t line, const RowScanner::Row& row) {
            std::vector<std::string_view> fields;
            std::string scratch;
            header.text.assign(block.bytes, row.begin, row.end - row.begin);
            header.quoteLeftOpen = SplitFields(header.text, delimiter, fields, scratch) == RowFault::quoteLeftOpen;
            header.names.assign(fields.begin(), fields.end());
            dataLine = line + row.lineFeeds + (row.terminated ? 1 : 0);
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
