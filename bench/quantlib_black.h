#pragma once

// The calculator's options in QuantLib's Black terms (forward, discount
// factor, standard deviation of the log price), for the benchmarks that
// set QuantLib's implied-volatility routines beside the search. The
// conversion is part of what a caller of QuantLib pays, so it is timed too.

#include <cmath>

#include <ql/pricingengines/blackformula.hpp>

// solve(type, strike, forward, price, discount) is one of QuantLib's
// blackFormulaImpliedStdDev routines; the result in percent a year.
template <class Solve>
double QuantLibImpliedVolatility(Solve solve, bool put, double strike, double spot, double days, double price,
                                 double ratePercent)
{
    const double t = days / 365;
    const double discount = std::exp(-ratePercent / 100 * t);
    const double forward = spot / discount;
    const auto type = put ? QuantLib::Option::Put : QuantLib::Option::Call;
    return solve(type, strike, forward, price, discount) / std::sqrt(t) * 100;
}
