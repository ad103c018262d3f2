// The CSV reader and writer.

#include "chain/reader/csv_reader.h"

#include <algorithm>
#include <cstring>

namespace tavrix::chain {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Fields are short, so a plain loop finds their end sooner than a call to
// memchr would.
std::size_t FindDelimiter(std::string_view row, char delimiter, std::size_t from)
{
    for (std::size_t i = from; i < row.size(); ++i) {
        if (row[i] == delimiter)
            return i;
    }
    return kNone;
}

}  // namespace

// Most files have no quotes at all, so the position of the next quote is
// searched for once and kept until the scan passes it; a row then costs one
// search for its line feed. CRs are kept track of the same way: a file with
// LF line ends has none, and costs nothing more.
std::size_t RowScanner::NextQuote(std::size_t from)
{
    if (!quoteKnown_ || (quote_ != kNone && quote_ < from)) {
        const void* at = from < data_.size() ? std::memchr(data_.data() + from, '"', data_.size() - from) : nullptr;
        quote_ = at ? static_cast<std::size_t>(static_cast<const char*>(at) - data_.data()) : kNone;
        quoteKnown_ = true;
    }
    return quote_;
}

std::size_t RowScanner::NextCarriageReturn(std::size_t from)
{
    if (!carriageReturnKnown_ || (carriageReturn_ != kNone && carriageReturn_ < from)) {
        const void* at = from < data_.size() ? std::memchr(data_.data() + from, '\r', data_.size() - from) : nullptr;
        carriageReturn_ = at ? static_cast<std::size_t>(static_cast<const char*>(at) - data_.data()) : kNone;
        carriageReturnKnown_ = true;
    }
    return carriageReturn_;
}

// A line break is an LF, or a CR that no LF follows; a CR at the end of the
// data counts, as nothing is known to follow it.
std::size_t RowScanner::CountLineBreaks(std::size_t from, std::size_t to) const
{
    std::size_t breaks = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (data_[i] == '\n' || (data_[i] == '\r' && (i + 1 == data_.size() || data_[i + 1] != '\n')))
            ++breaks;
    }
    return breaks;
}

RowScanner::Row RowScanner::RowAt(std::size_t begin)
{
    Row row;
    row.begin = begin;
    const std::size_t size = data_.size();
    // A row ended by the line end at `at`, or by the end of the data.
    const auto finish = [&](std::size_t at, bool terminated) {
        row.terminated = terminated;
        row.next = terminated ? at + 1 : at;
        // The CR of a CRLF belongs to the line end, not to the last field.
        row.end = at > begin && data_[at - 1] == '\r' ? at - 1 : at;
        return row;
    };

    std::size_t p = begin;
    for (;;) {
        const std::size_t quote = NextQuote(p);
        const std::size_t limit = quote == kNone ? size : quote;
        const void* lf = std::memchr(data_.data() + p, '\n', limit - p);
        const std::size_t lineFeed = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data_.data()) : kNone;
        const std::size_t cr = NextCarriageReturn(p);
        if (cr < limit && cr < lineFeed) {
            if (cr + 1 == size)
                return finish(size, false);
            if (data_[cr + 1] == '\n')
                return finish(cr + 1, true);
            // A CR on its own ends the row.
            row.terminated = true;
            row.end = cr;
            row.next = cr + 1;
            return row;
        }
        if (lineFeed != kNone)
            return finish(lineFeed, true);
        if (quote == kNone)
            return finish(size, false);

        // Only a quote that opens a field starts a quoted field; elsewhere it
        // is an ordinary character.
        const bool opensField = quote == begin || data_[quote - 1] == delimiter_;
        if (!opensField) {
            p = quote + 1;
            continue;
        }
        std::size_t from = quote + 1;
        for (;;) {
            const std::size_t close = NextQuote(from);
            if (close == kNone) {
                row.lineBreaks += CountLineBreaks(from, size);
                row.quoteLeftOpen = true;
                return finish(size, false);
            }
            row.lineBreaks += CountLineBreaks(from, close);
            if (close + 1 < size && data_[close + 1] == '"') {
                from = close + 2;  // a doubled quote stands for one quote
                continue;
            }
            p = close + 1;
            break;
        }
    }
}

std::string QuoteLeftOpenReason() { return "a quoted field is not closed before the end of the input"; }

std::string TextAfterClosingQuoteReason() { return "a quoted field has text after its closing quote"; }

RowFault SplitFields(std::string_view row, char delimiter, std::vector<std::string_view>& fields, std::string& scratch)
{
    fields.clear();
    scratch.clear();
    // Undoing quotes only ever shortens the text, so this one reservation
    // keeps every view into scratch valid while the row is split.
    scratch.reserve(row.size());
    const auto scratchFrom = [&](std::size_t start) { return std::string_view(scratch).substr(start); };

    RowFault fault = RowFault::none;
    const std::size_t size = row.size();
    std::size_t p = 0;
    for (;;) {
        if (p < size && row[p] == '"') {
            const std::size_t start = scratch.size();
            bool copied = false;  // whether the text so far is in scratch
            std::size_t from = p + 1;
            std::size_t close;
            for (;;) {
                close = row.find('"', from);
                if (close == kNone) {
                    if (fault == RowFault::none)
                        fault = RowFault::quoteLeftOpen;
                    if (copied) {
                        scratch.append(row.substr(from));
                        fields.push_back(scratchFrom(start));
                    } else {
                        fields.push_back(row.substr(p + 1));
                    }
                    return fault;
                }
                if (close + 1 < size && row[close + 1] == '"') {
                    scratch.append(row.substr(from, close + 1 - from));
                    copied = true;
                    from = close + 2;
                    continue;
                }
                break;
            }
            const std::size_t after = close + 1;
            if (after == size || row[after] == delimiter) {
                if (copied) {
                    scratch.append(row.substr(from, close - from));
                    fields.push_back(scratchFrom(start));
                } else {
                    fields.push_back(row.substr(p + 1, close - (p + 1)));
                }
                if (after == size)
                    return fault;
                p = after + 1;
                continue;
            }
            // Text after the closing quote: kept in the same field, up to the
            // next delimiter, with any quotes in it taken as they are.
            if (fault == RowFault::none)
                fault = RowFault::textAfterClosingQuote;
            const std::size_t next = FindDelimiter(row, delimiter, after);
            const std::size_t tailEnd = next == kNone ? size : next;
            scratch.append(row.substr(copied ? from : p + 1, close - (copied ? from : p + 1)));
            scratch.append(row.substr(after, tailEnd - after));
            fields.push_back(scratchFrom(start));
            if (next == kNone)
                return fault;
            p = next + 1;
        } else {
            const std::size_t next = FindDelimiter(row, delimiter, p);
            if (next == kNone) {
                fields.push_back(row.substr(p));
                return fault;
            }
            fields.push_back(row.substr(p, next - p));
            p = next + 1;
        }
    }
}

void AppendField(std::string& out, std::string_view field, char delimiter)
{
    const bool quote = field.find_first_of(std::string_view("\"\r\n", 3)) != kNone || field.find(delimiter) != kNone;
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendRow(std::string& out, const std::vector<std::string_view>& fields, char delimiter)
{
    if (fields.size() == 1 && fields[0].empty()) {
        out += "\"\"\n";
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += delimiter;
        AppendField(out, fields[i], delimiter);
    }
    out += '\n';
}

}  // namespace tavrix::chain
