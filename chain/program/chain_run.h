#pragma once

// The program as a whole: the command line, one run from the input to the
// output, and the exit status.

#include "chain/program/chain_options.h"
#include "chain/reader/stream_io.h"

namespace tavrix::chain {

// Parses the command line, runs, returns the exit status.
int RunProgram(int argc, const char* const argv[], ProgramIo& io);

// A run with options already parsed.
int RunChain(const ChainOptions& options, ProgramIo& io);

}  // namespace tavrix::chain
