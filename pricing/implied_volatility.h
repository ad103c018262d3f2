#pragma once

#include "pricing/search_bracket.h"

namespace tavrix {

// The volatility, in percent per year, at which the Black-Scholes call (put)
// price equals marketPrice. Bisection over [0, 500] from a first guess of
// 100, stopping once the bracket is narrower than 0.001: always 18 or 20
// pricings, and the result always lies strictly between 0 and 500. A market
// price the model cannot reach gives a result at one end of the bracket.
double ImpliedVolatilityCall(double strike, double spot, double days, double marketPrice,
                             double ratePercent);
double ImpliedVolatilityPut(double strike, double spot, double days, double marketPrice,
                            double ratePercent);

}  // namespace tavrix
