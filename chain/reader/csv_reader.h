#pragma once

// CSV as spreadsheets and brokers write it: fields separated by a delimiter,
// rows ended by LF, CRLF or a lone CR (as old spreadsheets on the Mac wrote
// them), a field that starts with a double quote runs to
// the matching quote and may hold delimiters, line breaks and doubled quotes.
// Blank lines are skipped; a UTF-8 byte-order mark at the start is dropped.
//
// Text that is not quite that is still read, the way most readers do, so
// that one bad row never hides the rows after it: a quote inside an unquoted
// field is an ordinary character, text after a closing quote belongs to the
// same field, and a quote left open runs to the end of the input. The last
// two are reported as faults of their row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrix::chain {

// Finds the rows of a buffer that starts at the beginning of a row. Rows are
// found without splitting them into fields: only quotes and line ends are
// looked at, so a block of rows can be handed on and split later.
class RowScanner {
public:
    RowScanner(std::string_view data, char delimiter) : data_(data), delimiter_(delimiter) {}

    struct Row {
        std::size_t begin = 0;
        std::size_t end = 0;         // end of the row's text: its line terminator is not part of it
        std::size_t next = 0;        // where the next row begins
        std::size_t lineBreaks = 0;  // line breaks inside the row's quoted fields
        bool terminated = false;     // ended by a line end rather than by the end of the data
        bool quoteLeftOpen = false;
    };

    // The row that begins at `begin`. A row that is not terminated may go
    // on in data not yet read; it is complete only at the end of the input.
    // So is a row that ends in a CR at the end of the data, which may be the
    // first half of a CRLF.
    Row RowAt(std::size_t begin);

private:
    std::size_t NextQuote(std::size_t from);
    std::size_t NextCarriageReturn(std::size_t from);
    std::size_t CountLineBreaks(std::size_t from, std::size_t to) const;

    std::string_view data_;
    char delimiter_;
    std::size_t quote_ = 0;  // position of the next quote at or after the last search, or npos
    bool quoteKnown_ = false;
    std::size_t carriageReturn_ = 0;  // the same for the next CR
    bool carriageReturnKnown_ = false;
};

enum class RowFault {
    none,
    textAfterClosingQuote,
    quoteLeftOpen,
    rowTooLong,  // not split at all: the reader skipped it
};

// The reasons given for a row with these faults.
std::string QuoteLeftOpenReason();
std::string TextAfterClosingQuoteReason();

// Splits one row's text (as RowScanner gives it) into fields. Field texts
// point into `row` or, where quotes had to be undone, into `scratch`, which
// the call overwrites; both must outlive the fields.
RowFault SplitFields(std::string_view row, char delimiter, std::vector<std::string_view>& fields, std::string& scratch);

// Appends a field to a row being written, quoted only when it must be for
// the reader to give the same text back.
void AppendField(std::string& out, std::string_view field, char delimiter);

// Appends a whole row and its line feed. A row of one empty field is written
// as "" so that it does not become a blank line.
void AppendRow(std::string& out, const std::vector<std::string_view>& fields, char delimiter);

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace tavrix::chain
