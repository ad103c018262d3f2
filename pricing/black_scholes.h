#pragma once

// The Black-Scholes(-Merton) pricer: the cumulative normal, the prices of a
// call and a put, and the pricing's volatility-free terms for callers that
// price one option at many volatilities.

#include "pricing/option_terms.h"
#include "pricing/option_values.h"

namespace tavrix {

// Standard normal cumulative distribution N(x), by the five-term polynomial
// approximation of Abramowitz and Stegun (26.2.17). Absolute error below
// 7.5e-8; N(0) is 0.500000000525, not one half.
double CumulativeNormal(double x);

// Black-Scholes prices of a European call and put. Units are the
// calculator's: currency, calendar days, percent per year. Inputs are not
// checked: degenerate ones give infinities or NaNs. A negative or infinite
// volatility gives NaN everywhere (-0 is zero volatility); a finite one too
// large for sigma^2 t to be a double is still priced, with d1 and d2 grouped
// so as not to overflow (black_scholes.cpp).
//
// With a dividend yield (continuously compounded, percent a year), the
// Black-Scholes-Merton prices: the Black-Scholes ones on the spot discounted
// by e^(-qT), in d1 and in the prices, the put by the same parity. With no
// dividend, or 0, the spot is used as it is: the prices are, to the bit,
// those without one, whatever the other inputs (e^(0 T) would be NaN for an
// infinite T).
void PriceOptions(OptionValues& values, double strike, double spot, double days, double volatilityPercent,
                  double ratePercent, double dividendPercent = 0.0);

// The same for an option's terms: the call and the put (and d1, d2) of
// PriceOptions, to the bit, and the price of the option's own kind.
OptionValues PricesOf(const OptionTerms& option, double volatilityPercent);
double PriceOf(const OptionTerms& option, double volatilityPercent);

// The terms of a pricing that do not depend on the volatility. A search
// that prices one option at many volatilities works them out once; pricing
// with them gives the same doubles, to the bit, as PriceOptions with all
// five inputs (which is exactly that: these terms, then the pricing).
struct VolatilityFreeTerms {
    double discountedSpot;  // spot / exp(q t); the spot itself without a dividend
    double t;               // years of 365 days
    double r;               // rate as a fraction
    double sqrtT;
    double logMoneyness;      // ln(discountedSpot / strike)
    double discountedStrike;  // strike / exp(r t)
};

VolatilityFreeTerms VolatilityFreeTermsOf(double strike, double spot, double days, double ratePercent,
                                          double dividendPercent = 0.0);
void PriceOptions(OptionValues& values, const VolatilityFreeTerms& option, double volatilityPercent);

}  // namespace tavrix
