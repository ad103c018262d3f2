// Cutting the input into blocks of whole rows.

#include "chain/block_reader.h"

#include <algorithm>
#include <string_view>

#include "chain/csv_reader.h"

namespace tavrix::chain {

RowTooLong::RowTooLong(std::uint64_t line, std::size_t limit)
    : std::runtime_error("a row runs on for more than " + std::to_string(limit >> 20) +
                         " MiB; is a quote left open?"),
      line(line)
{
}

BlockReader::BlockReader(Input& input, char delimiter, std::size_t blockSize, std::size_t maxRowSize)
    : input_(input), delimiter_(delimiter), blockSize_(std::max<std::size_t>(blockSize, 1)),
      maxRowSize_(maxRowSize)
{
}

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

bool BlockReader::Next(RowBlock& block)
{
    std::string& bytes = block.bytes;
    bytes.swap(carry_);
    carry_.clear();
    // The first read is long enough to see a byte-order mark whole.
    std::size_t target = atStart_ ? std::max(blockSize_, kByteOrderMark.size()) : blockSize_;
    for (;;) {
        Fill(bytes, target);
        if (atStart_) {
            if (std::string_view(bytes).starts_with(kByteOrderMark))
                bytes.erase(0, kByteOrderMark.size());
            atStart_ = false;
        }

        // Whole rows only: a row that reaches the end of what has been read
        // may go on, unless the input ends there.
        RowScanner scanner(bytes, delimiter_);
        std::size_t end = 0;
        std::uint64_t lines = 0;
        while (end < bytes.size()) {
            const RowScanner::Row row = scanner.RowAt(end);
            if (!row.terminated && !atEnd_)
                break;
            if (row.next - row.begin > maxRowSize_)
                throw RowTooLong(line_ + lines, maxRowSize_);
            lines += row.lineFeeds + (row.terminated ? 1 : 0);
            end = row.next;
        }
        if (end > 0 || atEnd_) {
            carry_.assign(bytes, end);
            bytes.resize(end);
            block.firstLine = line_;
            line_ += lines;
            return end > 0;
        }
        if (bytes.size() > maxRowSize_)
            throw RowTooLong(line_, maxRowSize_);
        target = bytes.size() + std::max(bytes.size(), blockSize_);
    }
}

std::vector<CsvRecord> ReadAllRows(Input& input, char delimiter, std::size_t blockSize,
                                   std::size_t maxRowSize)
{
    BlockReader reader(input, delimiter, blockSize, maxRowSize);
    RowBlock block;
    std::vector<CsvRecord> records;
    std::vector<std::string_view> fields;
    std::string scratch;
    while (reader.Next(block)) {
        ForEachRow(block, delimiter, [&](std::uint64_t line, const RowScanner::Row& row) {
            CsvRecord& record = records.emplace_back();
            record.line = line;
            record.fault = SplitFields(std::string_view(block.bytes).substr(row.begin, row.end - row.begin),
                                       delimiter, fields, scratch);
            record.fields.assign(fields.begin(), fields.end());
            return true;
        });
    }
    return records;
}

}  // namespace tavrix::chain
