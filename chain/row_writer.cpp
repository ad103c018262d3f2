// Writing the header and the rows of the output.

#include "chain/row_writer.h"

#include <cmath>

#include "chain/csv_reader.h"
#include "core/number_text.h"
#include "core/shortest_text.h"

namespace tavrix::chain {

std::vector<std::string> AddedColumns(const ChainLayout& layout)
{
    std::vector<std::string> names;
    for (std::size_t k = 0; k < layout.quoteCount; ++k) {
        std::string suffix;
        if (layout.quoteCount > 1) {
            suffix = '_';
            suffix += NameOf(layout.quotes[k]);
        }
        for (std::string_view name : kResultColumns)
            names.push_back(std::string(name) + suffix);
        if (layout.greeks) {
            for (std::string_view name : kGreekColumns)
                names.push_back(std::string(name) + suffix);
        }
    }
    return names;
}

void AppendHeader(std::string& out, const Header& header, const ChainLayout& layout)
{
    if (header.quoteLeftOpen) {
        const std::vector<std::string_view> fields(header.names.begin(), header.names.end());
        AppendRow(out, fields, layout.delimiter);
        out.pop_back();
    } else {
        out += header.text;
    }
    for (const std::string& added : AddedColumns(layout)) {
        out += layout.delimiter;
        out += added;
    }
    AppendLineEnd(out, layout);
}

void AppendSolved(std::string& out, const ChainLayout& layout, double volatility, RangeStatus status,
                  const OptionGreeks* greeks)
{
    // The fields go into a buffer on the stack first and into out in one
    // append each: a row's numbers are short, and out's own checks and
    // copies for each piece cost as much as writing the digits.
    const char delimiter = layout.delimiter;
    char text[1 + kShortestTextSize + 1 + kFixedTwoSize + 1];
    char* end = text;
    *end++ = delimiter;
    end = WriteShortest(end, volatility);
    *end++ = delimiter;
    // Always plain: digits, a point and a percent sign need no quotes.
    if (char* percentEnd = WriteFixedTwo(end, volatility)) {
        *percentEnd++ = '%';
        out.append(text, percentEnd);
    } else {
        out.append(text, end);
        AppendPercent(out, volatility);
    }
    out += delimiter;
    out += StatusText(status);
    if (!layout.greeks)
        return;
    char greekText[kGreeks.size() * (1 + kShortestTextSize)];
    end = greekText;
    for (double OptionGreeks::*greek : kGreeks) {
        *end++ = delimiter;
        // Digits, a point, a sign and an exponent need no quotes either.
        if (greeks != nullptr && status == RangeStatus::ok && !std::isnan(greeks->*greek))
            end = WritePythonFloat(end, greeks->*greek);
    }
    out.append(greekText, end);
}

void AppendFailed(std::string& out, const ChainLayout& layout, std::string_view reason)
{
    const char delimiter = layout.delimiter;
    out += delimiter;
    out += delimiter;
    out += delimiter;
    AppendField(out, ErrorText(reason), delimiter);
    if (layout.greeks)
        out.append(kGreekColumns.size(), delimiter);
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
