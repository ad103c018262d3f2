// The scalar implied-volatility search: a bisection over the bracket of
// search_bracket.h, on the pricing steps of black_scholes_steps.h inlined
// into each of its steps. The public functions replay it
// (replayed_search.h), which gives its result from a few pricings and falls
// back to it where the replay's proof does not reach.

#include "pricing/implied_volatility.h"

#include <cmath>

#include "pricing/black_scholes.h"
#include "pricing/black_scholes_steps.h"
#include "pricing/float_environment.h"
#include "pricing/replayed_search.h"
#include "pricing/unguarded.h"

namespace tavrix {

namespace {

// Bisection over [kSearchLowest, kSearchHighest] from kSearchFirstGuess:
// price at sigma; if the market price is below the model price the upper
// bound comes down to sigma, else (equality and NaN too) the lower bound
// comes up to it; sigma moves to the middle of what is left; stop once the
// bracket left is narrower than kSearchStopWidth, with sigma, the midpoint
// of the last bracket, never priced itself.
//
// Each step waits for the comparison of the one before, so the search runs
// at the speed of one pricing after another. Two things shorten that chain
// without changing any operation or its order, so the doubles are the same:
//  - the pricing is inlined, so that no call adds its own latency;
//  - the next sigma is one of two values known before the comparison,
//    (sigma + lo) / 2 or (sigma + hi) / 2, so d1 and d2 (two divisions deep)
//    are worked out for both while the current price is, and the comparison
//    only picks one of them: the next step starts from its cumulative
//    normals, whether the processor guessed the comparison right (and ran
//    ahead into the next step) or wrong (and starts it over).
// The comparison stays a branch: where searches follow similar paths, as
// along a chain of strikes, the processor guesses it right nearly always;
// where it cannot, the d1 and d2 worked out ahead make a wrong guess cheap.
//
// Only the volatility changes from step to step: the rest of the pricing,
// option, is worked out once, by the caller. Inlined into each caller, so
// that the terms stay in registers through the steps.
template <bool put>
[[gnu::always_inline]] inline double Bisect(const VolatilityFreeTerms& option, double marketPrice)
{
    using detail::NormalArguments;
    double lo = kSearchLowest;
    double hi = kSearchHighest;
    double sigma = kSearchFirstGuess;
    NormalArguments<double> d = detail::NormalArgumentsAt(option, sigma);
    for (;;) {
        const NormalArguments<double> ifDown = detail::NormalArgumentsAt(option, (sigma + lo) * 0.5);
        const NormalArguments<double> ifUp = detail::NormalArgumentsAt(option, (sigma + hi) * 0.5);
        const double normalD1 = detail::CumulativeNormalInline(d.d1);
        const double normalD2 = detail::CumulativeNormalInline(d.d2);
        const double call = detail::CallPrice(option, normalD1, normalD2);
        const double model = put ? detail::PutPrice(option, call) : call;

        double width;
        if (marketPrice < model) {
            hi = sigma;
            width = std::fabs(sigma - lo);
            sigma = (sigma + lo) * 0.5;
            d = ifDown;
        } else {
            // Equality and NaN land here too: they raise the lower bound.
            lo = sigma;
            width = std::fabs(sigma - hi);
            sigma = (sigma + hi) * 0.5;
            d = ifUp;
        }
        if (width < kSearchStopWidth)
            return sigma;
    }
}

}  // namespace

namespace detail {

double FullBisection(const VolatilityFreeTerms& option, double marketPrice, bool put)
{
    return put ? Bisect<true>(option, marketPrice) : Bisect<false>(option, marketPrice);
}

}  // namespace detail

double ImpliedVolatilityCall(double strike, double spot, double days, double marketPrice, double ratePercent)
{
    return detail::InLibraryEnvironment([&] {
        return detail::ReplayedSearch(detail::VolatilityFreeTermsUnguarded(strike, spot, days, ratePercent),
                                      marketPrice, false, true);
    });
}

double ImpliedVolatilityPut(double strike, double spot, double days, double marketPrice, double ratePercent)
{
    return detail::InLibraryEnvironment([&] {
        return detail::ReplayedSearch(detail::VolatilityFreeTermsUnguarded(strike, spot, days, ratePercent),
                                      marketPrice, true, true);
    });
}

double ImpliedVolatility(const ImpliedVolatilityRequest& q)
{
    return detail::InLibraryEnvironment([&] {
        const VolatilityFreeTerms option =
            detail::VolatilityFreeTermsUnguarded(q.strike, q.spot, q.days, q.ratePercent, q.dividendPercent);
        return detail::ReplayedSearch(option, q.marketPrice, q.put, true);
    });
}

}  // namespace tavrix
