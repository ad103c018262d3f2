// Prints the exact method's numbers for the first `count` generated search
// inputs (realistic options, ties, near-zero volatilities, options out of
// the money at nothing, degenerate inputs; then a quarter as many with a
// dividend yield): the implied volatility and its status, the exact price
// and greeks at that volatility, and the price at 20 %, every double as its
// bit pattern. Two builds that compute the same doubles write the same
// file, byte for byte.
//
//   print_exact_results <count> <output file>

#include <string>

#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"
#include "tests/cross_platform/generated_lines.h"

int main(int argc, char** argv)
{
    using namespace tavrix::test;
    return PrintGeneratedLines("print_exact_results", argc, argv, [](const Input& in, bool) {
        const tavrix::ImpliedVolatilityRequest request = RequestOf(in);
        const tavrix::ExactVolatility v = tavrix::ExactImpliedVolatility(request);
        const tavrix::OptionGreeks g = tavrix::ExactGreeksOf(request, v.volatilityPercent);
        std::string line = request.put ? "put " : "call";
        for (double x : {request.strike, request.spot, request.days, request.marketPrice, request.ratePercent,
                         request.dividendPercent, v.volatilityPercent})
            PutBits(line, x);
        line += v.status == tavrix::RangeStatus::ok           ? " ok"
                : v.status == tavrix::RangeStatus::belowRange ? " below"
                                                              : " above";
        for (double x : {tavrix::ExactPrice(request, v.volatilityPercent), tavrix::ExactPrice(request, 20.0), g.delta,
                         g.gamma, g.vega, g.theta, g.rho})
            PutBits(line, x);
        line += '\n';
        return line;
    });
}
