// Writing the header and the rows of the output.

#include "chain/rows/row_writer.h"

#include <cmath>

#include "chain/reader/csv_reader.h"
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
    out += header.text;
    for (const std::string& added : AddedColumns(layout)) {
        out += layout.delimiter;
        out += added;
    }
    AppendLineEnd(out, layout);
}

// The field text holds so far (the delimiter, the volatility, a delimiter),
// then the percent text, appended to out.
static void AppendPercentField(std::string& out, char* text, char* end, double volatility)
{
    // Always plain: digits, a point and a percent sign need no quotes.
    if (char* percentEnd = WriteFixedTwo(end, volatility)) {
        *percentEnd++ = '%';
        out.append(text, percentEnd);
    } else {
        out.append(text, end);
        AppendPercent(out, volatility);
    }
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
    if (std::isnan(volatility)) {
        // No volatility (the exact method's, beyond the price's bounds):
        // empty, as pandas writes NaN, and the status says why.
        *end++ = delimiter;
        out.append(text, end);
    } else {
        // Python's spelling, which the calculator's results (never whole,
        // never below 1e-4) share with the shortest text: the exact
        // method's 0 at the lower bound is "0.0", as pandas writes it.
        end = WritePythonFloat(end, volatility);
        *end++ = delimiter;
        AppendPercentField(out, text, end, volatility);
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

namespace {

// The text of the row's first field as it was typed, quotes and all, and
// whether it ends inside a quote that is never closed. Split as SplitFields
// splits: a field that starts with a quote runs to its closing quote and
// on to the next delimiter.
struct TypedField {
    std::string_view text;
    bool quoteLeftOpen = false;
};

TypedField FirstTypedField(std::string_view row, char delimiter)
{
    std::size_t p = 0;
    if (!row.empty() && row[0] == '"') {
        for (p = 1;; p += 2) {
            p = row.find('"', p);
            if (p == std::string_view::npos)
                return {row, true};
            if (p + 1 >= row.size() || row[p + 1] != '"')
                break;
        }
    }
    return {row.substr(0, row.find(delimiter, p))};
}

}  // namespace

void AppendRewritten(std::string& out, const ChainLayout& layout, std::string_view row,
                     std::vector<std::string_view>& fields, std::string& scratch)
{
    // Each field as it was typed, so that the row reads back as it came
    // ("ca"ll stays "ca"ll); only a quote never closed is written anew,
    // closed, since what follows it would land inside it.
    std::size_t written = 0;
    for (std::string_view rest = row; written < layout.fieldCount; ++written) {
        if (written > 0) {
            if (rest.empty())
                break;
            rest.remove_prefix(1);  // the delimiter
            out += layout.delimiter;
        }
        const TypedField field = FirstTypedField(rest, layout.delimiter);
        if (field.quoteLeftOpen) {
            SplitFields(field.text, layout.delimiter, fields, scratch);
            AppendField(out, fields.front(), layout.delimiter);
            rest = {};
        } else {
            out += field.text;
            rest.remove_prefix(field.text.size());
        }
    }
    if (written < layout.fieldCount)
        out.append(layout.fieldCount - written, layout.delimiter);
    if (layout.fieldCount == 1 && (row.empty() || FirstTypedField(row, layout.delimiter).text.empty()))
        out += "\"\"";
}

}  // namespace tavrix::chain
