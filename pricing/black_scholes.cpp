// The out-of-line pricer: each function is the steps of
// black_scholes_steps.h on the pricer's own Exp and Log, so the doubles are
// the same whichever form a caller takes.

#include "pricing/black_scholes.h"

#include <cmath>
#include <limits>

#include "pricing/black_scholes_steps.h"
#include "pricing/float_environment.h"
#include "pricing/unguarded.h"

namespace tavrix {

namespace {

// The pricing at a volatility the steps cannot all take as written, or the
// steps themselves. The searches never come here: they price inside their
// bracket, where none of this applies, with the steps inlined.
//
// - A negative volatility is no volatility: every value is NaN, as the
//   greeks are. -0 is zero volatility, and priced as +0 (dividing by -0
//   would turn the sign of d1 and give an in-the-money call the value 0).
// - Where sigma^2 t overflows (sigma beyond 1.3e154, 1.3e156 percent, or
//   less over a very long time), d1 as written is inf / finite = inf, and
//   the call the value at zero volatility: a plausible price, and wrong.
//   There d1 and d2 come from the same formula grouped otherwise,
//   a +- s/2 with a = (ln(S/K) + r t) / s and s = sigma sqrt(t), which does
//   not overflow while s does not: for large s, N(d1) = 1 and N(d2) = 0
//   exactly, and the call is the discounted spot, as it is at every
//   volatility from a few thousand percent on over ordinary times; over a
//   time small enough to keep s moderate, the price s gives.
// - An infinite volatility is not a volatility either, and no pricing:
//   NaN everywhere, as the steps give it (s is infinite, d1 inf / inf), and
//   as the greeks have it. Only finite volatilities have a price.
void PriceAtAnyVolatility(OptionValues& values, const VolatilityFreeTerms& option, double volatilityPercent)
{
    const detail::PricerFunctions f;
    if (volatilityPercent < 0) [[unlikely]] {
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        values = {kNaN, kNaN, kNaN, kNaN};
        return;
    }
    if (volatilityPercent == 0)
        volatilityPercent = 0.0;  // +0 for -0 too
    const double v = volatilityPercent / 100;
    // The growth term of d1's numerator, as the steps compute it; infinite
    // only through the volatility when r t itself is finite.
    if (std::isinf((option.r + 0.5 * v * v) * option.t) && std::isfinite(v) && std::isfinite(option.r * option.t))
        [[unlikely]] {
        const double s = v * option.sqrtT;
        const double a = (option.logMoneyness + option.r * option.t) / s;
        const double halfS = 0.5 * s;
        values.d1 = a + halfS;
        values.d2 = a - halfS;
        const double call = detail::CallPrice(option, detail::CumulativeNormalWith(f, values.d1),
                                              detail::CumulativeNormalWith(f, values.d2));
        values.call = call;
        values.put = detail::PutPrice(option, call);
        return;
    }
    detail::PriceOptionsWith(f, values, option, volatilityPercent);
}

}  // namespace

double CumulativeNormal(double x)
{
    return detail::InLibraryEnvironment([&] { return detail::CumulativeNormalInline(x); });
}

VolatilityFreeTerms detail::VolatilityFreeTermsUnguarded(double strike, double spot, double days, double ratePercent,
                                                         double dividendPercent)
{
    return VolatilityFreeTermsWith(PricerFunctions{}, strike, spot, days, ratePercent, dividendPercent);
}

VolatilityFreeTerms VolatilityFreeTermsOf(double strike, double spot, double days, double ratePercent,
                                          double dividendPercent)
{
    return detail::InLibraryEnvironment(
        [&] { return detail::VolatilityFreeTermsUnguarded(strike, spot, days, ratePercent, dividendPercent); });
}

void PriceOptions(OptionValues& values, const VolatilityFreeTerms& option, double volatilityPercent)
{
    detail::InLibraryEnvironment([&] { PriceAtAnyVolatility(values, option, volatilityPercent); });
}

void PriceOptions(OptionValues& values, double strike, double spot, double days, double volatilityPercent,
                  double ratePercent, double dividendPercent)
{
    detail::InLibraryEnvironment([&] {
        PriceAtAnyVolatility(values,
                             detail::VolatilityFreeTermsWith(detail::PricerFunctions{}, strike, spot, days, ratePercent,
                                                             dividendPercent),
                             volatilityPercent);
    });
}

OptionValues PricesOf(const OptionTerms& option, double volatilityPercent)
{
    OptionValues values;
    PriceOptions(values, option.strike, option.spot, option.days, volatilityPercent, option.ratePercent,
                 option.dividendPercent);
    return values;
}

double PriceOf(const OptionTerms& option, double volatilityPercent)
{
    const OptionValues values = PricesOf(option, volatilityPercent);
    return option.kind == OptionKind::put ? values.put : values.call;
}

}  // namespace tavrix
