// Prints the implied volatility, and its text, of the first `count`
// generated search inputs (the equivalence tests' generator: realistic
// options, ties, near-zero volatilities, options out of the money at
// nothing, degenerate inputs), one line each with the inputs, as bit
// patterns; then of a quarter as many inputs with a dividend yield, whose
// lines have the yield last. Two builds that compute the same doubles write
// the same file, byte for byte.
//
//   print_search_results <count> <output file>

#include <string>

#include "core/number_text.h"
#include "tests/cross_platform/generated_lines.h"

int main(int argc, char** argv)
{
    using namespace tavrix::test;
    return PrintGeneratedLines("print_search_results", argc, argv, [](const Input& in, bool withDividends) {
        const double volatility = Search(in);
        std::string line = in.side == Side::Call ? "call" : "put ";
        for (double x : {in.strike, in.spot, in.days, in.marketPrice, in.rate, volatility})
            PutBits(line, x);
        if (withDividends)
            PutBits(line, in.dividend);
        line += ' ';
        line += tavrix::WritePercent(volatility);
        line += '\n';
        return line;
    });
}
