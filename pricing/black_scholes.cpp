// The out-of-line pricer: each function is the steps of
// black_scholes_steps.h on the pricer's own Exp and Log, so the doubles are
// the same whichever form a caller takes.

#include "pricing/black_scholes.h"

#include "pricing/black_scholes_steps.h"

namespace tavrix {

double CumulativeNormal(double x)
{
    return detail::CumulativeNormalInline(x);
}

VolatilityFreeTerms VolatilityFreeTermsOf(double strike, double spot, double days, double ratePercent,
                                          double dividendPercent)
{
    return detail::VolatilityFreeTermsWith(detail::PricerFunctions{}, strike, spot, days, ratePercent,
                                           dividendPercent);
}

void PriceOptions(OptionValues& values, const VolatilityFreeTerms& option, double volatilityPercent)
{
    detail::PriceOptionsWith(detail::PricerFunctions{}, values, option, volatilityPercent);
}

void PriceOptions(OptionValues& values, double strike, double spot, double days, double volatilityPercent,
                  double ratePercent, double dividendPercent)
{
    const detail::PricerFunctions f;
    detail::PriceOptionsWith(f, values,
                             detail::VolatilityFreeTermsWith(f, strike, spot, days, ratePercent, dividendPercent),
                             volatilityPercent);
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
