#pragma once

// What the programs that print generated inputs' results share: each
// double as its bit pattern, and the run over the first `count` generated
// search inputs, then a quarter as many with a dividend yield, one line
// each, into a file. Two builds that compute the same doubles write the
// same file, byte for byte.

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/search_inputs.h"

namespace tavrix::test {

// Which NaN an operation passes on is no platform's promise: every NaN is
// written as "nan".
inline void PutBits(std::string& line, double x)
{
    char text[24];
    if (std::isnan(x))
        std::snprintf(text, sizeof text, " %16s", "nan");
    else
        std::snprintf(text, sizeof text, " %016" PRIx64, std::bit_cast<std::uint64_t>(x));
    line += text;
}

// main() of such a program: `program <count> <output file>`, each line
// lineOf(input, withDividends) gives (ending in '\n'); the exit status.
template <class LineOf>
int PrintGeneratedLines(const char* program, int argc, char** argv, LineOf lineOf)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <count> <output file>\n", program);
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    // Binary, so that Windows writes the same line ends as Linux.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (count <= 0 || out == nullptr) {
        std::fprintf(stderr, "%s: bad count or cannot write %s\n", program, argv[2]);
        return 2;
    }
    for (const bool withDividends : {false, true}) {
        InputGenerator inputs = withDividends ? InputGenerator(InputGenerator::WithDividends{}) : InputGenerator();
        for (long i = 0; i < (withDividends ? count / 4 : count); ++i)
            std::fputs(lineOf(inputs.Next(static_cast<int>(i)), withDividends).c_str(), out);
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace tavrix::test
