#pragma once

// The stream of data rows through the program: blocks read one after
// another, solved in parallel, and written in input order. Memory stays at
// what the blocks in flight need, however long the input is.

#include <functional>

#include "chain/reader/block_reader.h"
#include "chain/rows/block_solver.h"
#include "chain/rows/column_plan.h"

namespace tavrix::chain {

// The number of threads a run uses when not told: every core it may use.
unsigned DefaultThreadCount();

// Runs the rows on `threads` threads. read fills a block with the next rows
// and returns false at the end of the input; every block is solved with
// SolveBlock and then handed to write, one block at a time, in input order.
// An exception from read or write stops the stream and comes out of this
// call.
void SolveInOrder(unsigned threads, const ChainLayout& layout, const std::function<bool(RowBlock&)>& read,
                  const std::function<void(SolvedBlock&)>& write);

}  // namespace tavrix::chain
