#pragma once

// The greeks of the Black-Scholes-Merton price at a given volatility, in
// closed form: delta, gamma, vega, theta and rho, with the pricer's own
// cumulative normal and the exact normal density.

#include <span>

#include "pricing/implied_volatility.h"

namespace tavrix {

// Units as traders quote them:
//  - delta: change in value per unit of spot (a call's between 0 and
//    e^(-qT), a put's between -e^(-qT) and 0);
//  - gamma: change in delta per unit of spot;
//  - vega: change in value per volatility point (the volatility up by one
//    percentage point, e.g. from 20 % to 21 % a year);
//  - theta: the rate of change in value as time passes, per calendar day:
//    the derivative by the time to expiry (in years of 365 days) divided
//    by 365, with the sign of time passing, not the change over the next
//    day (which differs widely for options of a day or two); negative for
//    most options held long;
//  - rho: change in value per rate point (the rate up by one percentage
//    point).
// The cumulative normal is the pricer's, the density the exact
// e^(-d^2/2) / sqrt(2 pi), through Exp: the closed-form greeks of
// Black-Scholes-Merton, off only by the approximation's error (below 7.5e-8)
// where N(d1) and N(d2) enter (delta, theta, rho).
struct OptionGreeks {
    double delta;
    double gamma;
    double vega;
    double theta;
    double rho;
};

// The greeks of option (put or call, strike, spot, days, rate and dividend
// yield) at volatilityPercent. Where the
// days or the volatility are not positive and finite there is no
// derivative to take (at expiry, or at zero volatility, the value has a
// kink at the strike): every field is NaN. Other inputs are taken as they
// come, like the pricer's: a strike of 0 gives the spot's own greeks, a
// spot of 0 NaNs by IEEE arithmetic.
OptionGreeks GreeksOf(const OptionTerms& option, double volatilityPercent);

// The greeks of every option at its volatility, greeks[i] for options[i]
// at volatilitiesPercent[i], to the bit what GreeksOf gives. Both spans
// after the first must be at least as long as options. No allocation; the
// loops run several options in step, for the processor's vector units.
void Greeks(std::span<const OptionTerms> options, std::span<const double> volatilitiesPercent,
            std::span<OptionGreeks> greeks);

// The same for the terms of search requests, whose market prices are not
// used: the names of the version before terms had a type of their own.
[[deprecated("use GreeksOf(TermsOf(request), volatilityPercent)")]] OptionGreeks
GreeksOf(const ImpliedVolatilityRequest& option, double volatilityPercent);
[[deprecated("use Greeks with a span of OptionTerms (TermsOf(request) for each request)")]] void
Greeks(std::span<const ImpliedVolatilityRequest> options, std::span<const double> volatilitiesPercent,
       std::span<OptionGreeks> greeks);

}  // namespace tavrix
