// Prints the implied volatility, and its text, of the first `count`
// generated search inputs (the equivalence tests' generator: realistic
// options, ties, near-zero volatilities, options out of the money at
// nothing, degenerate inputs), one line each with the inputs, as bit
// patterns; then of a quarter as many inputs with a dividend yield, whose
// lines have the yield last. Two builds that compute the same doubles write
// the same file, byte for byte.
//
//   print_search_results <count> <output file>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/number_text.h"
#include "tests/support/search_inputs.h"

namespace {

using namespace tavrix::test;

// Which NaN an operation passes on is no platform's promise: every NaN is
// written as "nan".
void PutBits(std::string& line, double x)
{
    char text[24];
    if (std::isnan(x))
        std::snprintf(text, sizeof text, " %16s", "nan");
    else
        std::snprintf(text, sizeof text, " %016" PRIx64, std::bit_cast<std::uint64_t>(x));
    line += text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: print_search_results <count> <output file>\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    // Binary, so that Windows writes the same line ends as Linux.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (count <= 0 || out == nullptr) {
        std::fprintf(stderr, "print_search_results: bad count or cannot write %s\n", argv[2]);
        return 2;
    }
    std::string line;
    for (const bool withDividends : {false, true}) {
        InputGenerator inputs = withDividends ? InputGenerator(InputGenerator::WithDividends{}) : InputGenerator();
        for (long i = 0; i < (withDividends ? count / 4 : count); ++i) {
            const Input in = inputs.Next(static_cast<int>(i));
            const double volatility = Search(in);
            line = in.side == Side::Call ? "call" : "put ";
            for (double x : {in.strike, in.spot, in.days, in.marketPrice, in.rate, volatility})
                PutBits(line, x);
            if (withDividends)
                PutBits(line, in.dividend);
            line += ' ';
            line += tavrix::WritePercent(volatility);
            line += '\n';
            std::fputs(line.c_str(), out);
        }
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "print_search_results: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
