// A block of rows solved: every row checked, the good ones solved together
// by the batch search, then all written out in their order.

#include "chain/block_solver.h"

#include "chain/csv_reader.h"
#include "chain/range_status.h"
#include "chain/row_reader.h"
#include "chain/row_writer.h"

namespace tavrix::chain {

void SolveBlock(const ChainLayout& layout, SolvedBlock& block)
{
    const std::string& bytes = block.input.bytes;
    block.output.clear();
    block.reports.clear();
    block.places.clear();
    block.requests.clear();
    block.rows = 0;

    if (block.input.skipped) {
        block.rows = 1;
        block.reports.push_back({block.input.firstLine, SkippedRowReason(*block.input.skipped), 0});
        AppendRewritten(block.output, layout, {}, block.fields, block.scratch);
        AppendError(block.output, layout.delimiter, block.reports.back().reason);
        return;
    }

    ForEachRow(block.input, layout.delimiter, [&](std::uint64_t line, const RowScanner::Row& row) {
        ++block.rows;
        const std::string_view text(bytes.data() + row.begin, row.end - row.begin);
        const RowFault fault = SplitFields(text, layout.delimiter, block.fields, block.scratch);
        ImpliedVolatilityRequest request{};
        std::string reason = CheckRow(layout, fault, block.fields, request);
        SolvedBlock::RowPlace place{static_cast<std::uint32_t>(row.begin), static_cast<std::uint32_t>(row.end), -1,
                                    fault != RowFault::none || block.fields.size() != layout.fieldCount};
        if (reason.empty()) {
            place.request = static_cast<std::int32_t>(block.requests.size());
            block.requests.push_back(request);
        } else {
            block.reports.push_back({line, std::move(reason), 0});
        }
        block.places.push_back(place);
        return true;
    });

    block.results.resize(block.requests.size());
    ImpliedVolatilities(block.requests, block.results);

    block.output.reserve(bytes.size() + block.places.size() * 40);
    std::size_t report = 0;
    BracketValuesOfLastOption bracket;
    for (const SolvedBlock::RowPlace& place : block.places) {
        const std::size_t offset = block.output.size();
        const std::string_view text(bytes.data() + place.begin, place.end - place.begin);
        if (place.rewrite)
            AppendRewritten(block.output, layout, text, block.fields, block.scratch);
        else
            block.output += text;
        if (place.request >= 0) {
            const auto i = static_cast<std::size_t>(place.request);
            const ImpliedVolatilityRequest& request = block.requests[i];
            AppendResult(block.output, layout.delimiter, block.results[i], StatusOf(request, bracket.For(request)));
        } else {
            RowReport& bad = block.reports[report++];
            bad.outputOffset = offset;
            AppendError(block.output, layout.delimiter, bad.reason);
        }
    }
}

}  // namespace tavrix::chain
