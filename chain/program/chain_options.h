#pragma once

// The command line: the options of a run, or the text to show instead.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "chain/rows/column_plan.h"
#include "chain/rows/fields.h"

namespace tavrix::chain {

struct ChainOptions {
    std::string input = "-";   // "-" is standard input
    std::string output = "-";  // "-" is standard output
    ColumnOptions columns;     // the delimiter and the values every row shares
    bool strict = false;
    bool quiet = false;
    // 0: every core. Any larger count is taken and brought down to the
    // cores; one past what 64 bits hold is taken as the most they do.
    std::uint64_t threads = 0;
    std::string threadsText;  // as typed, for the message that brings it down
    std::size_t blockSize = std::size_t{128} << 10;
};

// What the command line asks for: a run with these options, or an exit
// with a text for standard output (--help, --version) or standard error.
struct CommandLine {
    std::optional<ChainOptions> options;
    int exitStatus = 0;
    std::string text;
    bool textIsError = false;
};

CommandLine ParseCommandLine(int argc, const char* const argv[]);

}  // namespace tavrix::chain
