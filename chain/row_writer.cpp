// Writing the header and the rows of the output.

#include "chain/row_writer.h"

#include <charconv>

#include "chain/csv_reader.h"
#include "ui/form/number_text.h"

namespace tavrix::chain {

std::string_view StatusText(RangeStatus status)
{
    switch (status) {
    case RangeStatus::belowRange:
        return "below_range";
    case RangeStatus::aboveRange:
        return "above_range";
    case RangeStatus::ok:
        break;
    }
    return "ok";
}

void AppendHeader(std::string& out, const Header& header, char delimiter)
{
    if (header.quoteLeftOpen) {
        const std::vector<std::string_view> fields(header.names.begin(), header.names.end());
        AppendRow(out, fields, delimiter);
        out.pop_back();
    } else {
        out += header.text;
    }
    for (std::string_view added : kAddedColumns) {
        out += delimiter;
        out += added;
    }
    out += '\n';
}

void AppendResult(std::string& out, char delimiter, double volatility, RangeStatus status)
{
    char text[64];
    out += delimiter;
    out.append(text, std::to_chars(text, text + sizeof text, volatility).ptr);
    out += delimiter;
    // Always plain: digits, a point and a percent sign need no quotes.
    out += WritePercent(volatility);
    out += delimiter;
    out += StatusText(status);
    out += '\n';
}

void AppendError(std::string& out, char delimiter, std::string_view reason)
{
    out += delimiter;
    out += delimiter;
    out += delimiter;
    AppendField(out, "error: " + std::string(reason), delimiter);
    out += '\n';
}

void AppendRewritten(std::string& out, const ChainLayout& layout, std::string_view row,
                     std::vector<std::string_view>& fields, std::string& scratch)
{
    SplitFields(row, layout.delimiter, fields, scratch);
    for (std::size_t i = 0; i < layout.fieldCount; ++i) {
        if (i > 0)
            out += layout.delimiter;
        if (i < fields.size())
            AppendField(out, fields[i], layout.delimiter);
    }
    if (layout.fieldCount == 1 && (fields.empty() || fields[0].empty()))
        out += "\"\"";
}

}  // namespace tavrix::chain
