#pragma once

// The input cut into blocks of whole rows, each with the line it starts on,
// so that the rows of a block can be split and solved apart from the rest.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chain/reader/csv_reader.h"
#include "chain/reader/stream_io.h"

namespace tavrix::chain {

// A row longer than the reader may hold: passed over, so that one bad row
// does not stop the run, with what is known of it.
struct SkippedRow {
    std::uint64_t length = 0;    // its bytes, its line end included
    std::size_t limit = 0;       // the most a row may have
    bool quoteLeftOpen = false;  // it ran on to the end of the input inside a quoted field
};

// Why the row was skipped, for its status and the message:
// "the row runs on for 3.2 MiB (3355443 bytes), more than the 1 MiB a row
// may have", or for a quote that is never closed, that; `what` names it.
std::string SkippedRowReason(const SkippedRow& row, std::string_view what = "the row");

// A run of whole rows, as read from the input, with the physical line on
// which its first byte lies (lines count from 1); or one skipped row, and
// no bytes.
struct RowBlock {
    std::string bytes;
    std::uint64_t firstLine = 1;
    std::optional<SkippedRow> skipped;
};

// Cuts the input into blocks of whole rows, each about blockSize bytes (or
// one row, when a row is longer). Only this cut has to look at the input in
// order; the rows of each block can then be split and solved apart. A row
// longer than maxRowSize comes in a block of its own, skipped: it is
// followed to its end without being held.
class BlockReader {
public:
    BlockReader(Input& input, char delimiter, std::size_t blockSize, std::size_t maxRowSize);

    // Fills block with the next rows; false once the input is used up.
    // Throws StreamError.
    bool Next(RowBlock& block);

    // Whether the input began with a UTF-8 byte-order mark, which the
    // blocks leave out; known once the first block is read.
    bool StartedWithByteOrderMark() const { return byteOrderMark_; }

private:
    void Fill(std::string& bytes, std::size_t target);
    // Passes over the row that starts bytes, which holds all of it that has
    // been read, to its end.
    void Skip(RowBlock& block);

    Input& input_;
    char delimiter_;
    std::size_t blockSize_;
    std::size_t maxRowSize_;
    std::string carry_;  // the start of a row whose end has not been read yet
    std::uint64_t line_ = 1;
    bool atStart_ = true;
    bool atEnd_ = false;
    bool byteOrderMark_ = false;
};

// Calls visit(line, row) for every row of the block that is not a blank
// line, with the physical line the row starts on; stops early when visit
// returns false. Returns where it stopped: the end of the last row visited.
template <typename Visit>
std::size_t ForEachRow(const RowBlock& block, char delimiter, Visit&& visit)
{
    RowScanner scanner(block.bytes, delimiter);
    std::uint64_t line = block.firstLine;
    std::size_t p = 0;
    while (p < block.bytes.size()) {
        const RowScanner::Row row = scanner.RowAt(p);
        const std::uint64_t rowLine = line;
        line += row.lineBreaks + (row.terminated ? 1 : 0);
        p = row.next;
        if (row.end != row.begin && !visit(rowLine, row))
            break;
    }
    return p;
}

// One row as read, with its fields copied out. A row that was skipped has
// no fields, the fault rowTooLong (or quoteLeftOpen, when it ran on to the
// end of the input in a quote) and its length.
struct CsvRecord {
    std::uint64_t line = 0;
    std::vector<std::string> fields;
    RowFault fault = RowFault::none;
    std::uint64_t skippedLength = 0;
};

// Reads every row of the input in order, the way the program cuts and
// splits it, without threads: for tests and the fuzzer.
std::vector<CsvRecord> ReadAllRows(Input& input, char delimiter, std::size_t blockSize, std::size_t maxRowSize);

}  // namespace tavrix::chain
