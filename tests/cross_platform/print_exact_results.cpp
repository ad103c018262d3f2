// Prints the exact method's numbers for the first `count` generated search
// inputs (realistic options, ties, near-zero volatilities, options out of
// the money at nothing, degenerate inputs; then a quarter as many with a
// dividend yield): the implied volatility and its status, the exact price
// and greeks at that volatility, and the price at 20 %, every double as its
// bit pattern. Two builds that compute the same doubles write the same
// file, byte for byte.
//
//   print_exact_results <count> <output file>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"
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
        std::fprintf(stderr, "usage: print_exact_results <count> <output file>\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    // Binary, so that Windows writes the same line ends as Linux.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (count <= 0 || out == nullptr) {
        std::fprintf(stderr, "print_exact_results: bad count or cannot write %s\n", argv[2]);
        return 2;
    }
    std::string line;
    for (const bool withDividends : {false, true}) {
        InputGenerator inputs = withDividends ? InputGenerator(InputGenerator::WithDividends{}) : InputGenerator();
        for (long i = 0; i < (withDividends ? count / 4 : count); ++i) {
            const tavrix::ImpliedVolatilityRequest request = RequestOf(inputs.Next(static_cast<int>(i)));
            const tavrix::ExactVolatility v = tavrix::ExactImpliedVolatility(request);
            const tavrix::OptionGreeks g = tavrix::ExactGreeksOf(request, v.volatilityPercent);
            line = request.put ? "put " : "call";
            for (double x : {request.strike, request.spot, request.days, request.marketPrice, request.ratePercent,
                             request.dividendPercent, v.volatilityPercent})
                PutBits(line, x);
            line += v.status == tavrix::RangeStatus::ok           ? " ok"
                    : v.status == tavrix::RangeStatus::belowRange ? " below"
                                                                  : " above";
            for (double x : {tavrix::ExactPrice(request, v.volatilityPercent), tavrix::ExactPrice(request, 20.0),
                             g.delta, g.gamma, g.vega, g.theta, g.rho})
                PutBits(line, x);
            line += '\n';
            std::fputs(line.c_str(), out);
        }
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "print_exact_results: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
