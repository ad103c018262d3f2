// Checks the CSV reader on arbitrary bytes: it never reads outside its input
// (AddressSanitizer watches an exactly sized copy), it finds the same rows
// however the input is cut into reads and blocks, it passes over a row too
// long to hold exactly where the whole input shows that row to end, and
// every row it yields reads back the same, without faults, after being
// written out again, and the same again when rewritten to another number
// of fields as typed. Every field is also read as a number, against the C
// library's own conversion of the whole field, as a date in each order of
// day and month and as an option symbol, against what their forms say; and
// the first row is taken for a header whose plan, if it has one, reads
// every other row.

#include <algorithm>
#include <cctype>
#include <chrono>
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

#include "chain/reader/block_reader.h"
#include "chain/reader/csv_reader.h"
#include "chain/rows/calendar_date.h"
#include "chain/rows/column_plan.h"
#include "chain/rows/option_symbol.h"
#include "chain/rows/row_reader.h"
#include "chain/rows/row_writer.h"
#include "chain/rows/whole_number.h"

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
std::vector<CsvRecord> ReadWhole(std::string_view text, char delimiter, std::size_t maxRowSize = 1 << 20,
                                 std::vector<std::string_view>* rowTexts = nullptr)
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
            record.fault =
                row.quoteLeftOpen ? tavrix::chain::RowFault::quoteLeftOpen : tavrix::chain::RowFault::rowTooLong;
            record.skippedLength = row.next - row.begin;
            continue;
        }
        record.fault =
            tavrix::chain::SplitFields(text.substr(row.begin, row.end - row.begin), delimiter, fields, scratch);
        record.fields.assign(fields.begin(), fields.end());
        if (rowTexts != nullptr) {
            rowTexts->resize(records.size());
            rowTexts->back() = text.substr(row.begin, row.end - row.begin);
        }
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

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

unsigned Number(std::string_view digits)
{
    unsigned n = 0;
    for (const char c : digits)
        n = n * 10 + static_cast<unsigned>(c - '0');
    return n;
}

// Day and month in digits, then a year of four, with one separator twice
// (01/15/2027, 1.2.2027): the first number, the second and the year.
struct DigitsFirst {
    unsigned first = 0, second = 0;
    int year = 0;
};
std::optional<DigitsFirst> DigitsBeforeTheYear(std::string_view f)
{
    const std::size_t s1 = f.find_first_of("-/.");
    if (s1 == std::string_view::npos || s1 < 1 || s1 > 2)
        return std::nullopt;
    const std::size_t s2 = f.find(f[s1], s1 + 1);
    if (s2 == std::string_view::npos || s2 - s1 - 1 < 1 || s2 - s1 - 1 > 2 || f.size() - s2 - 1 != 4)
        return std::nullopt;
    const std::string_view a = f.substr(0, s1), b = f.substr(s1 + 1, s2 - s1 - 1), y = f.substr(s2 + 1);
    if (!AllDigits(a) || !AllDigits(b) || !AllDigits(y))
        return std::nullopt;
    return DigitsFirst{Number(a), Number(b), static_cast<int>(Number(y))};
}

// In each order, a date read from a field is a day of the calendar that
// reads back from its own ISO text; an ISO or a basic ISO field (whose
// month is 12 or less) is read exactly when the calendar has that day. The order changes only how day
// and month in digits before the year are read: a field read without one
// is read the same in both, and one of that form is refused without an
// order and read with one exactly when the calendar has the day it names.
void CheckDates(const std::vector<CsvRecord>& records)
{
    using namespace std::chrono;
    using tavrix::chain::DateOrder;
    for (const CsvRecord& record : records) {
        for (const std::string& field : record.fields) {
            const std::string_view f(field);
            const bool iso = f.size() == 10 && f[4] == '-' && f[7] == '-' && AllDigits(f.substr(0, 4)) &&
                             AllDigits(f.substr(5, 2)) && AllDigits(f.substr(8, 2));
            const bool eightDigits = f.size() == 8 && AllDigits(f);
            const bool basic = eightDigits && Number(f.substr(4, 2)) <= 12;
            std::optional<DigitsFirst> digits = DigitsBeforeTheYear(f);
            // Eight digits that cannot be year, month and day are the day
            // and the month before the year.
            if (eightDigits && !basic)
                digits =
                    DigitsFirst{Number(f.substr(0, 2)), Number(f.substr(2, 2)), static_cast<int>(Number(f.substr(4)))};
            const tavrix::chain::DateValue unordered = tavrix::chain::ReadDate(field, DateOrder::unknown);
            for (const DateOrder order : {DateOrder::unknown, DateOrder::monthDayYear, DateOrder::dayMonthYear}) {
                const tavrix::chain::DateValue value = tavrix::chain::ReadDate(field, order);
                const auto* got = std::get_if<sys_days>(&value);
                if (got != nullptr) {
                    const auto again = tavrix::chain::ReadDate(tavrix::chain::DateText(*got), order);
                    if (!std::holds_alternative<sys_days>(again) || std::get<sys_days>(again) != *got)
                        Fail("a date does not read back from its own text");
                } else if (std::get<std::string>(value).find('\n') != std::string::npos) {
                    Fail("a date's reason runs over two lines");
                }
                if (const auto* before = std::get_if<sys_days>(&unordered); before && (!got || *got != *before))
                    Fail("a date read without an order is read otherwise with one");
                if (iso || basic) {
                    const year_month_day want{year{static_cast<int>(Number(f.substr(0, 4)))},
                                              month{Number(f.substr(iso ? 5 : 4, 2))},
                                              day{Number(f.substr(iso ? 8 : 6, 2))}};
                    if ((got != nullptr) != want.ok() || (got && *got != sys_days{want}))
                        Fail("an ISO date reads otherwise than the calendar has it");
                }
                if (digits) {
                    const bool monthFirst = order == DateOrder::monthDayYear;
                    const year_month_day want{year{digits->year}, month{monthFirst ? digits->first : digits->second},
                                              day{monthFirst ? digits->second : digits->first}};
                    const bool read = order != DateOrder::unknown && want.ok();
                    if ((got != nullptr) != read || (got && *got != sys_days{want}))
                        Fail("day and month in digits read otherwise than their order says");
                }
            }
        }
    }
}

// A symbol is read exactly when its parts are there: 1 to 6 letters or
// digits (and spaces after them), six digits of a day, C or P, eight digits.
void CheckSymbols(const std::vector<CsvRecord>& records)
{
    using namespace std::chrono;
    for (const CsvRecord& record : records) {
        for (const std::string& field : record.fields) {
            const tavrix::chain::SymbolValue value = tavrix::chain::ReadOptionSymbol(field);
            const std::string_view f(field);
            bool valid = f.size() >= 16 && f.size() <= 21;
            if (valid) {
                const std::string_view strike = f.substr(f.size() - 8);
                const char type = f[f.size() - 9];
                const std::string_view date = f.substr(f.size() - 15, 6);
                std::string_view root = f.substr(0, f.size() - 15);
                while (!root.empty() && root.back() == ' ')
                    root.remove_suffix(1);
                valid = AllDigits(strike) && std::string_view("CcPp").find(type) != std::string_view::npos &&
                        AllDigits(date) && !root.empty() && std::all_of(root.begin(), root.end(), [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c));
                        });
                const year_month_day day{year{2000 + static_cast<int>(Number(date.substr(0, 2)))},
                                         month{Number(date.substr(2, 2))}, std::chrono::day{Number(date.substr(4, 2))}};
                valid = valid && day.ok();
                if (const auto* symbol = std::get_if<tavrix::chain::OptionSymbol>(&value)) {
                    if (!valid || symbol->put != (type == 'P' || type == 'p') || symbol->expiry != sys_days{day} ||
                        symbol->strike != Number(strike) / 1000.0)
                        Fail("a symbol reads otherwise than its parts say");
                }
            }
            if (std::holds_alternative<tavrix::chain::OptionSymbol>(value) != valid)
                Fail("a symbol is read or refused against its form");
        }
    }
}

// A bad row written back with another number of fields, as the output's
// error rows are: one row, whose fields read as the first of the row's
// (empty ones after them), with no quote left open.
void CheckRewrittenRows(const std::vector<CsvRecord>& records, const std::vector<std::string_view>& texts,
                        char delimiter)
{
    tavrix::chain::ChainLayout layout;
    layout.delimiter = delimiter;
    std::vector<std::string_view> fields;
    std::string scratch;
    for (std::size_t r = 0; r < records.size() && r < texts.size(); ++r) {
        const CsvRecord& record = records[r];
        if (record.fault == tavrix::chain::RowFault::rowTooLong || texts[r].empty())
            continue;
        for (const std::size_t count : {std::size_t{1}, record.fields.size(), record.fields.size() + 2}) {
            layout.fieldCount = count;
            std::string out;
            tavrix::chain::AppendRewritten(out, layout, texts[r], fields, scratch);
            tavrix::chain::RowScanner scanner(out, delimiter);
            const tavrix::chain::RowScanner::Row row = scanner.RowAt(0);
            if (row.end != out.size() || row.terminated || row.quoteLeftOpen)
                Fail("a rewritten row is not one row");
            if (tavrix::chain::SplitFields(out, delimiter, fields, scratch) == tavrix::chain::RowFault::quoteLeftOpen ||
                fields.size() != count)
                Fail("a rewritten row has another number of fields than asked for");
            for (std::size_t i = 0; i < count; ++i) {
                const std::string_view want = i < record.fields.size() ? record.fields[i] : std::string_view();
                if (fields[i] != want)
                    Fail("a rewritten row reads otherwise than the row did");
            }
        }
    }
}

// The first row as a header, with options the first byte picks: if a plan
// comes of it, every other row is read with it, and each quote has a
// price or a reason. No two fields are read from one column, however the
// mappings spell it.
void CheckRowsAgainstHeader(const std::vector<CsvRecord>& records, char delimiter, std::uint8_t choice)
{
    if (records.empty())
        return;
    tavrix::chain::ColumnOptions options;
    options.delimiter = delimiter;
    if (choice & 1)
        options.quotes = "bid,mid,ask,price";
    if (choice & 2)
        options.shared[tavrix::chain::IndexOf(tavrix::chain::Field::asOf)] = "2027-01-15";
    const std::string first = records[0].fields.empty() ? std::string() : records[0].fields[0];
    if (choice & 4)
        options.columns = {"symbol=" + first};
    if (choice & 32) {
        // The same column again, in another case.
        std::string upper = first;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        options.columns.push_back("price=" + upper);
    }
    if (choice & 8)
        options.dateOrder = choice & 16 ? "dmy" : "mdy";
    const std::vector<std::string_view> names(records[0].fields.begin(), records[0].fields.end());
    tavrix::chain::ChainLayout layout;
    try {
        layout = tavrix::chain::PlanColumns(names, options);
    } catch (const std::runtime_error&) {
        return;
    }
    for (std::size_t f = 0; f < tavrix::chain::kFieldCount; ++f) {
        for (std::size_t g = f + 1; g < tavrix::chain::kFieldCount; ++g) {
            if (layout.position[f] >= 0 && layout.position[f] == layout.position[g])
                Fail("two fields are read from one column");
        }
    }
    tavrix::chain::RowRead row;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string_view> fields(records[r].fields.begin(), records[r].fields.end());
        tavrix::chain::CheckRow(layout, records[r].fault, fields, row);
        for (std::size_t k = 0; k < layout.quoteCount; ++k) {
            const bool bad = (row.badQuotes >> k & 1u) != 0;
            if (bad && row.reasons[k].empty())
                Fail("a quote without a price has no reason");
            if (!bad && (row.option.days < 0 || row.option.days > 5000 || !(row.option.spot >= 0)))
                Fail("a row was read outside the calculator's ranges");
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

    std::vector<std::string_view> rowTexts;
    const std::vector<CsvRecord> whole = ReadWhole(text, delimiter, 1 << 20, &rowTexts);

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
    CheckDates(whole);
    CheckSymbols(whole);
    CheckRowsAgainstHeader(whole, delimiter, data[0]);
    CheckRewrittenRows(whole, rowTexts, delimiter);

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
