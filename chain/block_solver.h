#pragma once

// One block of rows through the whole program but reading and writing:
// split, checked, solved with the batch search and written out as text.
// Blocks are solved apart from each other, on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chain/block_reader.h"
#include "chain/column_plan.h"
#include "pricing/batch_implied_volatility.h"

namespace tavrix::chain {

// A bad row, for standard error: the line it starts on and why.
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
        std::int32_t request;  // index into requests, or -1 for a bad row
        bool rewrite;          // written field by field instead of as read
    };
    std::vector<RowPlace> places;
    std::vector<ImpliedVolatilityRequest> requests;
    std::vector<double> results;
    std::vector<std::string_view> fields;
    std::string scratch;
};

// Splits, checks and solves every row of block.input and writes the output
// rows into block.output.
void SolveBlock(const ChainLayout& layout, SolvedBlock& block);

}  // namespace tavrix::chain
