#pragma once

// One block of rows through the whole program but reading and writing:
// split, checked, solved with the batch search and written out as text.
// Blocks are solved apart from each other, on any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chain/reader/block_reader.h"
#include "chain/rows/column_plan.h"
#include "chain/rows/row_reader.h"
#include "pricing/batch_implied_volatility.h"
#include "pricing/greeks.h"
#include "pricing/range_status.h"

namespace tavrix::chain {

// A row with a fault, for standard error: the line it starts on and why
// (the reasons of its quotes without a price, each once).
struct RowReport {
    std::uint64_t line = 0;
    std::string reason;
    std::size_t outputOffset = 0;  // where the row's output starts
};

// One block of rows on its way through: read, then solved and written out
// as text, then handed to the output in input order. Everything in it is
// reused from block to block.
struct SolvedBlock {
    RowBlock input;
    std::string output;
    std::vector<RowReport> reports;
    std::uint64_t rows = 0;

    struct RowPlace {
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t request;   // the first of its quotes' requests
        std::uint32_t reason;    // the first of its reasons, in reasons
        std::uint8_t badQuotes;  // as RowRead has them
        bool rewrite;            // written field by field instead of as read
    };
    std::vector<RowPlace> places;
    std::vector<std::string> reasons;  // of the quotes without a price, row by row
    std::vector<ImpliedVolatilityRequest> requests;
    std::vector<double> results;
    std::vector<RangeStatus> statuses;
    std::vector<OptionGreeks> greeks;
    std::vector<std::string_view> fields;
    std::string scratch;
    RowRead read;
};

// Splits, checks and solves every row of block.input and writes the output
// rows into block.output.
void SolveBlock(const ChainLayout& layout, SolvedBlock& block);

// The message for a row's quotes without a price: their reasons, each once.
std::string RowReason(const ChainLayout& layout, const RowRead& row);

}  // namespace tavrix::chain
