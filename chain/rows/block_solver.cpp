// A block of rows solved: every row checked, the quotes of the good ones
// solved together by the batch search, then all written out in their order.

#include "chain/rows/block_solver.h"

#include "chain/reader/csv_reader.h"
#include "chain/rows/quote_solver.h"
#include "chain/rows/row_writer.h"

namespace tavrix::chain {

std::string RowReason(const ChainLayout& layout, const RowRead& row)
{
    std::string reason;
    // Bit k of badQuotes stands for quote k. With badQuotes 5 (quotes 0 and 2), equal reasons are
    // given once, and different ones as "first; second".
    for (std::size_t k = 0; k < layout.quoteCount; ++k) {
        if ((row.badQuotes >> k & 1u) == 0)
            continue;
        bool said = false;
        // Compares with earlier bad quotes only; the reasons entry of a good quote is never looked
        // at.
        for (std::size_t j = 0; j < k && !said; ++j)
            said = (row.badQuotes >> j & 1u) != 0 && row.reasons[j] == row.reasons[k];
        if (!said)
            reason += (reason.empty() ? "" : "; ") + row.reasons[k];
    }
    return reason;
}

void SolveBlock(const ChainLayout& layout, SolvedBlock& block)
{
    // The block is reused, so whatever is appended to below has to be emptied first. The results,
    // statuses and greeks are resized to fit the requests instead.
    const std::string& bytes = block.input.bytes;
    block.output.clear();
    block.reports.clear();
    block.places.clear();
    block.reasons.clear();
    block.requests.clear();
    block.rows = 0;

    // A skipped row has no text to copy, so it is written with empty fields: three header fields
    // and a comma delimiter give ",,", then the failed columns of each quote. It is the block's
    // only row, hence the offset 0.
    if (block.input.skipped) {
        block.rows = 1;
        const std::string reason = SkippedRowReason(*block.input.skipped);
        block.reports.push_back({block.input.firstLine, reason, 0});
        AppendRewritten(block.output, layout, {}, block.fields, block.scratch);
        for (std::size_t k = 0; k < layout.quoteCount; ++k)
            AppendFailed(block.output, layout, reason);
        AppendLineEnd(block.output, layout);
        return;
    }

    RowRead& read = block.read;
    ForEachRow(block.input, layout.delimiter, [&](std::uint64_t line, const RowScanner::Row& row) {
        ++block.rows;
        const std::string_view text(bytes.data() + row.begin, row.end - row.begin);
        const RowFault fault = SplitFields(text, layout.delimiter, block.fields, block.scratch);
        CheckRow(layout, fault, block.fields, read);
        // The sizes are taken before this row adds anything, so they are the indexes of its first
        // request and first reason. With two quotes a row, a good first row and a second whose
        // quote 0 is bad, the second row has request 2 and reason 0, and the third request 3 and
        // reason 1.
        SolvedBlock::RowPlace place{static_cast<std::uint32_t>(row.begin),
                                    static_cast<std::uint32_t>(row.end),
                                    static_cast<std::uint32_t>(block.requests.size()),
                                    static_cast<std::uint32_t>(block.reasons.size()),
                                    read.badQuotes,
                                    fault != RowFault::none || block.fields.size() != layout.fieldCount};
        // Must come before the loop below, which moves the reasons out of read. The offset is
        // filled in when the row is written.
        if (read.badQuotes != 0)
            block.reports.push_back({line, RowReason(layout, read), 0});
        for (std::size_t k = 0; k < layout.quoteCount; ++k) {
            if ((read.badQuotes >> k & 1u) != 0) {
                block.reasons.push_back(std::move(read.reasons[k]));
                continue;
            }
            // Each good quote gets its own copy of the row's option, differing only in the price.
            ImpliedVolatilityRequest& request = block.requests.emplace_back(read.option);
            request.marketPrice = read.prices[k];
        }
        block.places.push_back(place);
        return true;
    });

    // Results and statuses run parallel to requests, one for each good quote. The greeks do too
    // when they are asked for, and are empty otherwise.
    const std::size_t count = block.requests.size();
    block.results.resize(count);
    block.statuses.resize(count);
    block.greeks.resize(layout.greeks ? count : 0);
    SolveQuotes(block.requests, block.results, block.statuses, block.greeks,
                layout.exact ? SolveMethod::exact : SolveMethod::calculator);

    // Room for the longest texts a quote adds: the volatility, its text and
    // the status, and the greeks, each with its delimiter.
    block.output.reserve(bytes.size() + block.places.size() * layout.quoteCount * (layout.greeks ? 180 : 48));
    // Reports were added in row order, one for each row with a bad quote. The same test at the end
    // of this loop moves the index on, so the two conditions must stay alike.
    std::size_t report = 0;
    for (const SolvedBlock::RowPlace& place : block.places) {
        const std::size_t offset = block.output.size();
        const std::string_view text(bytes.data() + place.begin, place.end - place.begin);
        if (place.rewrite)
            AppendRewritten(block.output, layout, text, block.fields, block.scratch);
        else
            block.output += text;
        // Both indexes walk forward from the row's first entries. A quote uses up either a reason
        // or a request, never both, in the order the first pass stored them.
        std::size_t request = place.request;
        std::size_t reason = place.reason;
        for (std::size_t k = 0; k < layout.quoteCount; ++k) {
            if ((place.badQuotes >> k & 1u) != 0) {
                AppendFailed(block.output, layout, block.reasons[reason++]);
                continue;
            }
            AppendSolved(block.output, layout, block.results[request], block.statuses[request],
                         layout.greeks ? &block.greeks[request] : nullptr);
            ++request;
        }
        AppendLineEnd(block.output, layout);
        // The offset was taken before the row's text was appended, so it points at the row's first
        // byte in output.
        if (place.badQuotes != 0)
            block.reports[report++].outputOffset = offset;
    }
}

}  // namespace tavrix::chain
