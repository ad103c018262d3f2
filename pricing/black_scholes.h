#pragma once

#include "pricing/option_values.h"

namespace tavrix {

// Standard normal cumulative distribution N(x), by the five-term polynomial
// approximation of Abramowitz and Stegun (26.2.17). Absolute error below
// 7.5e-8; N(0) is 0.500000000525, not one half.
double CumulativeNormal(double x);

// Black-Scholes prices of a European call and put on a non-dividend-paying
// underlying. Units are the calculator's: currency, calendar days, percent
// per year. Inputs are not checked: degenerate ones give infinities or NaNs.
void PriceOptions(OptionValues& values, double strike, double spot, double days,
                  double volatilityPercent, double ratePercent);

}  // namespace tavrix
