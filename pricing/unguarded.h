#pragma once

// The library's own entry to the functions it also offers its callers, for
// use inside a call that has already set the floating-point environment
// (float_environment.h): the same doubles as tavrix::Exp, tavrix::Log and
// VolatilityFreeTermsOf, without reading the environment again on every
// call, which the searches would pay for at every option.

#include "pricing/black_scholes.h"

namespace tavrix::detail {

double ExpUnguarded(double x);
double LogUnguarded(double x);
VolatilityFreeTerms VolatilityFreeTermsUnguarded(double strike, double spot, double days, double ratePercent,
                                                 double dividendPercent = 0.0);

}  // namespace tavrix::detail
