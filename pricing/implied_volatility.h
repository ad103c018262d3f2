#pragma once

// The implied-volatility search, one option at a time: the calculator's
// call and put searches, and the same search for any request, with a
// dividend yield.

#include "pricing/option_terms.h"
#include "pricing/search_bracket.h"

namespace tavrix {

// The volatility, in percent per year, at which the Black-Scholes call (put)
// price equals marketPrice. The result of a bisection over [0, 500] from a
// first guess of 100, stopping once the bracket is narrower than 0.001 (18
// or 20 steps), to the bit; it always lies strictly between 0 and 500. A
// market price the model cannot reach gives a result at one end of the
// bracket. The bisection is replayed from a few pricings where that can be
// proved to give its result (pricing/replayed_search.h), and run in full
// elsewhere.
double ImpliedVolatilityCall(double strike, double spot, double days, double marketPrice, double ratePercent);
double ImpliedVolatilityPut(double strike, double spot, double days, double marketPrice, double ratePercent);

// One option whose implied volatility is wanted: the inputs of
// ImpliedVolatilityCall / ImpliedVolatilityPut, in their order, which of the
// two it is, and a dividend yield (continuously compounded, percent a year;
// the Black-Scholes-Merton price, see PriceOptions). New fields come last,
// so that initialisers of the earlier ones stay valid.
struct ImpliedVolatilityRequest {
    double strike;
    double spot;
    double days;
    double marketPrice;
    double ratePercent;
    bool put;
    double dividendPercent = 0.0;
};

// The same search for a request. Without a dividend, or with 0, the result
// is, to the bit, that of ImpliedVolatilityCall or ImpliedVolatilityPut.
double ImpliedVolatility(const ImpliedVolatilityRequest& request);

// A request's terms, without its market price.
constexpr OptionTerms TermsOf(const ImpliedVolatilityRequest& request)
{
    return {.strike = request.strike,
            .spot = request.spot,
            .days = request.days,
            .ratePercent = request.ratePercent,
            .dividendPercent = request.dividendPercent,
            .kind = request.put ? OptionKind::put : OptionKind::call};
}

// The request for an option of these terms that trades at marketPrice.
constexpr ImpliedVolatilityRequest RequestFor(const OptionTerms& option, double marketPrice)
{
    return {.strike = option.strike,
            .spot = option.spot,
            .days = option.days,
            .marketPrice = marketPrice,
            .ratePercent = option.ratePercent,
            .put = option.kind == OptionKind::put,
            .dividendPercent = option.dividendPercent};
}

// The search for an option of these terms that trades at marketPrice.
inline double ImpliedVolatility(const OptionTerms& option, double marketPrice)
{
    return ImpliedVolatility(RequestFor(option, marketPrice));
}

}  // namespace tavrix
