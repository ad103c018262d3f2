// Checks the CSV reader on arbitrary bytes: it never reads outside its input
// (AddressSanitizer watches an exactly sized copy), it finds the same rows
// however the input is cut into reads and blocks, it passes over a row too
// long to hold exactly where the whole input shows that row to end, and
// every row it yields reads back the same, without faults, after being
// written out again. Every field is also read as a number, against the C
// library's own conversion of the whole field.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chain/block_reader.h"
#include "chain/csv_reader.h"
#include "chain/whole_number.h"

namespace {

using tavrix::chain::CsvRecord;

// An input that hands out its bytes in reads of a fixed size.
class PieceInput : public tavrix::chain::Input {
public:
    PieceInput(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
    std::size_t Read(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min({size, piece_, text_.size()});
        std::memcpy(buffer, text_.data(), n);
        text_.remove_prefix(n);
        return n;
    }

private:
    std::string_view text_;
    std::size_t piece_;
};

// The rows of a buffer that is all there is, read straight from it; a row
// longer than maxRowSize is a skipped one.
std::vector<CsvRecord> ReadWhole(std::string_view text, char delimiter, std::size_t maxRowSize = 1 << 20)
{
    if (text.starts_with(tavrix::chain::kByteOrderMark))
        text.remove_prefix(tavrix::chain::kByteOrderMark.size());
    tavrix::chain::RowScanner scanner(text, delimiter);
    std::vector<CsvRecord> records;
    std::vector<std::string_view> fields;
    std::string scratch;
    std::uint64_t line = 1;
    for (std::size_t p = 0; p < text.size();) {
        const auto row = scanner.RowAt(p);
        if (row.next <= p || row.end < row.begin || row.next > text.size())
            std::abort();  // no progress, or a row outside the input
        const std::uint64_t rowLine = line;
        line += row.lineBreaks + (row.terminated ? 1 : 0);
        p = row.next;
        if (row.end == row.begin)
            continue;
        CsvRecord& record = records.emplace_back();
        record.line = rowLine;
        if (row.next - row.begin > maxRowSize) {
            record.fault = row.quoteLeftOpen ? tavrix::chain::RowFault::quoteLeftOpen
                                             : tavrix::chain::RowFault::rowTooLong;
            record.skippedLength = row.next - row.begin;
            continue;
        }
        record.fault = tavrix::chain::SplitFields(text.substr(row.begin, row.end - row.begin), delimiter, fields,
                                                  scratch);
        record.fields.assign(fields.begin(), fields.end());
    }
    return records;
}

bool SameRows(const std::vector<CsvRecord>& a, const std::vector<CsvRecord>& b, bool compareLinesAndFaults)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].fields != b[i].fields)
            return false;
        if (compareLinesAndFaults &&
            (a[i].line != b[i].line || a[i].fault != b[i].fault || a[i].skippedLength != b[i].skippedLength))
            return false;
    }
    return true;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Plain decimal text, the whole of it: an optional sign, digits with at most
// one point among them and at least one digit, then an optional exponent
// with at least one digit. (A regular expression says the same, but takes
// far longer on the long runs of digits the fuzzer likes.)
bool IsPlainNumber(std::string_view text)
{
    std::size_t p = 0;
    const auto digits = [&] {
        const std::size_t from = p;
        while (p < text.size() && IsDigit(text[p]))
            ++p;
        return p - from;
    };
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        ++p;
    std::size_t mantissa = digits();
    if (p < text.size() && text[p] == '.') {
        ++p;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        if (p < text.size() && (text[p] == '+' || text[p] == '-'))
            ++p;
        if (digits() == 0)
            return false;
    }
    return p == text.size();
}

// A field as a number: nothing unless the whole field is plain decimal
// text, and then the C library's correctly rounded reading of all of it.
std::optional<double> Oracle(const std::string& field)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (!IsPlainNumber(field))
        return std::nullopt;
    return strtod_l(field.c_str(), nullptr, cLocale);
}

void CheckNumbers(const std::vector<CsvRecord>& records)
{
    for (const CsvRecord& record : records) {
        for (const std::string& field : record.fields) {
            const std::optional<double> got = tavrix::chain::ReadWholeNumber(field);
            const std::optional<double> want = Oracle(field);
            if (got.has_value() != want.has_value() || (got && std::memcmp(&*got, &*want, sizeof(double)) != 0))
                Fail("a field reads as another number than the whole field's");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static constexpr char kDelimiters[] = {',', ';', '\t', '|'};
    const char delimiter = kDelimiters[data[0] & 3];
    const std::size_t blockSize = std::size_t{1} << ((data[0] >> 2) & 7);  // 1 to 128 bytes
    const std::size_t piece = 1 + (data[0] >> 5);                          // 1 to 8 bytes a read

    // An exactly sized copy, so that any read past the end is caught.
    const std::size_t length = size - 1;
    auto copy = std::make_unique<char[]>(length);
    if (length > 0)
        std::memcpy(copy.get(), data + 1, length);
    const std::string_view text(copy.get(), length);

    const std::vector<CsvRecord> whole = ReadWhole(text, delimiter);

    PieceInput input(text, piece);
    const std::vector<CsvRecord> cut = tavrix::chain::ReadAllRows(input, delimiter, blockSize, 1 << 20);
    if (!SameRows(whole, cut, true))
        Fail("reading in blocks gives other rows than reading the whole input");

    // With a small limit, rows over it are passed over piece by piece.
    constexpr std::size_t kSmallLimit = 16;
    PieceInput again(text, piece);
    if (!SameRows(ReadWhole(text, delimiter, kSmallLimit),
                  tavrix::chain::ReadAllRows(again, delimiter, blockSize, kSmallLimit), true))
        Fail("passing over long rows in blocks gives other rows than reading the whole input");

    CheckNumbers(whole);

    std::string written;
    for (const CsvRecord& record : whole) {
        const std::vector<std::string_view> fields(record.fields.begin(), record.fields.end());
        tavrix::chain::AppendRow(written, fields, delimiter);
    }
    // A field that starts like a byte-order mark would lose it at the start
    // of a file; one mark in front is dropped and leaves the field whole.
    const std::string withMark = std::string(tavrix::chain::kByteOrderMark) + written;
    const std::vector<CsvRecord> reread = ReadWhole(withMark, delimiter);
    if (!SameRows(whole, reread, false))
        Fail("rows written back read differently");
    for (const CsvRecord& record : reread) {
        if (record.fault != tavrix::chain::RowFault::none)
            Fail("rows written back have a fault");
    }
    return 0;
}
