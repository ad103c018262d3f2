// Cutting the input into blocks of whole rows, and passing over rows too
// long to hold.

#include "chain/reader/block_reader.h"

#include <algorithm>
#include <string_view>

#include "chain/reader/csv_reader.h"
#include "chain/reader/row_tail.h"

namespace tavrix::chain {

namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

std::string LengthText(std::uint64_t bytes)
{
    std::string text = std::to_string(bytes) + " bytes";
    if (bytes < kMiB)
        return text;
    // Cut off, not rounded: 1572864 bytes give 15 tenths, shown as 1.5 MiB (1572864 bytes).
    const std::uint64_t tenths = bytes * 10 / kMiB;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB (" + text + ")";
}

// Uses the largest unit that divides the limit exactly, so nothing is rounded: 65536 gives 64 KiB,
// 1536 stays 1536 bytes.
std::string LimitText(std::uint64_t bytes)
{
    if (bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    if (bytes % kKiB == 0)
        return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string SkippedRowReason(const SkippedRow& row, std::string_view what)
{
    if (row.quoteLeftOpen)
        return QuoteLeftOpenReason();
    return std::string(what) + " runs on for " + LengthText(row.length) + ", more than the " + LimitText(row.limit) +
           " a row may have";
}

BlockReader::BlockReader(Input& input, char delimiter, std::size_t blockSize, std::size_t maxRowSize)
    : input_(input), delimiter_(delimiter), blockSize_(std::max<std::size_t>(blockSize, 1)), maxRowSize_(maxRowSize)
{
}

// Appends to what bytes already holds. A read may give less than asked, so it repeats until target
// is reached; a read of 0 bytes marks the end for good.
void BlockReader::Fill(std::string& bytes, std::size_t target)
{
    while (!atEnd_ && bytes.size() < target) {
        const std::size_t have = bytes.size();
        bytes.resize(target);
        const std::size_t got = input_.Read(bytes.data() + have, target - have);
        bytes.resize(have + got);
        if (got == 0)
            atEnd_ = true;
    }
}

void BlockReader::Skip(RowBlock& block)
{
    std::string& bytes = block.bytes;
    RowTail tail(delimiter_);
    for (std::size_t used = tail.Feed(bytes);; used = tail.Feed(bytes)) {
        if (used != std::string_view::npos) {
            // What follows the row's end in this piece belongs to the next rows, and starts the
            // next block.
            carry_.assign(bytes, used);
            break;
        }
        // The row's bytes are not kept: each piece is read over the last.
        bytes.resize(atEnd_ ? 0 : blockSize_);
        const std::size_t got = atEnd_ ? 0 : input_.Read(bytes.data(), bytes.size());
        bytes.resize(got);
        if (got == 0) {
            atEnd_ = true;
            tail.Finish();
            carry_.clear();
            break;
        }
    }
    bytes.clear();
    block.skipped = SkippedRow{tail.length, maxRowSize_, tail.quoteLeftOpen};
    block.firstLine = line_;
    line_ += tail.lineBreaks + (tail.terminated ? 1 : 0);
}

bool BlockReader::Next(RowBlock& block)
{
    std::string& bytes = block.bytes;
    // The unfinished row left by the last call comes first in this block.
    bytes.swap(carry_);
    carry_.clear();
    // The caller may reuse a block that last held a skipped row.
    block.skipped.reset();
    // The first read is long enough to see a byte-order mark whole.
    std::size_t target = atStart_ ? std::max(blockSize_, kByteOrderMark.size()) : blockSize_;
    for (;;) {
        Fill(bytes, target);
        if (atStart_) {
            // Taken off before the scan, as a quote right after the mark would otherwise not stand
            // at the row's start and open a field.
            byteOrderMark_ = std::string_view(bytes).starts_with(kByteOrderMark);
            if (byteOrderMark_)
                bytes.erase(0, kByteOrderMark.size());
            atStart_ = false;
        }

        // Whole rows only: a row that reaches the end of what has been read
        // may go on, unless the input ends there. A row that is already too
        // long ends the block, and comes in the next one on its own.
        RowScanner scanner(bytes, delimiter_);
        std::size_t end = 0;
        std::uint64_t lines = 0;
        bool tooLong = false;
        while (end < bytes.size()) {
            const RowScanner::Row row = scanner.RowAt(end);
            const bool complete = row.terminated || atEnd_;
            // An unfinished row is judged by the bytes held so far: with a limit of 100, 101 bytes
            // are too long whatever follows.
            if (complete ? row.next - row.begin > maxRowSize_ : bytes.size() - row.begin > maxRowSize_) {
                tooLong = true;
                break;
            }
            if (!complete)
                break;
            // Only rows that go into this block are counted; a carried row is counted when its own
            // block is made.
            lines += row.lineBreaks + (row.terminated ? 1 : 0);
            end = row.next;
        }
        // Skip needs the long row at the start of bytes. If whole rows come before it, they are
        // returned first and the long row goes to carry_, so the next call finds it at the start.
        if (tooLong && end == 0) {
            Skip(block);
            return true;
        }
        if (end > 0 || atEnd_) {
            carry_.assign(bytes, end);
            bytes.resize(end);
            block.firstLine = line_;
            line_ += lines;
            // Nothing is left over when this is false: at the end of the input every row counts as
            // complete.
            return end > 0;
        }
        // Not even one whole row yet. The row is scanned again from its start each time, so the
        // target at least doubles to keep the repeated work small: 64 bytes held with a block size
        // of 64 make it 128, then 256.
        target = bytes.size() + std::max(bytes.size(), blockSize_);
    }
}

std::vector<CsvRecord> ReadAllRows(Input& input, char delimiter, std::size_t blockSize, std::size_t maxRowSize)
{
    BlockReader reader(input, delimiter, blockSize, maxRowSize);
    RowBlock block;
    std::vector<CsvRecord> records;
    std::vector<std::string_view> fields;
    std::string scratch;
    while (reader.Next(block)) {
        if (block.skipped) {
            // A skipped row still gets a record, so the records stay in input order.
            CsvRecord& record = records.emplace_back();
            record.line = block.firstLine;
            record.fault = block.skipped->quoteLeftOpen ? RowFault::quoteLeftOpen : RowFault::rowTooLong;
            record.skippedLength = block.skipped->length;
            continue;
        }
        ForEachRow(block, delimiter, [&](std::uint64_t line, const RowScanner::Row& row) {
            CsvRecord& record = records.emplace_back();
            record.line = line;
            record.fault = SplitFields(std::string_view(block.bytes).substr(row.begin, row.end - row.begin), delimiter,
                                       fields, scratch);
            // Copied, because the views point into block.bytes or scratch, which later rows and
            // blocks overwrite.
            record.fields.assign(fields.begin(), fields.end());
            return true;
        });
    }
    return records;
}

}  // namespace tavrix::chain
