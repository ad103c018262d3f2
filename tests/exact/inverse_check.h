#pragma once

// One case of the exact implied volatility checked against the 320-bit
// inversion: the case priced by the oracle (rounded to a double), inverted,
// and judged. Shared by the tests and by the long sweep of tools/.

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "pricing/exact_implied_volatility.h"
#include "tests/exact/exact_cases.h"
#include "tests/exact/mpfr_black_scholes.h"

namespace tavrix::test {

inline std::string Describe(const ImpliedVolatilityRequest& o)
{
    char text[256];
    std::snprintf(text, sizeof text, "K=%.17g S=%.17g days=%.17g price=%.17g r=%.17g q=%.17g %s", o.strike, o.spot,
                  o.days, o.marketPrice, o.ratePercent, o.dividendPercent, o.put ? "put" : "call");
    return text;
}

// How far a volatility (percent) is from the 320-bit inverse of request's
// price, in units of the bound 8 (1 + |price / (sigma vega)|) u sigma +
// 4 u sigma; infinite where the price has no inverse.
inline double InUnitsOfTheBound(const ImpliedVolatilityRequest& request, double volatilityPercent, double guess)
{
    constexpr double kU = 0x1p-53;
    const BigOption o(request);
    const Big sigma = OracleVolatility(request, guess);
    if (mpfr_nan_p(sigma.p()))
        return std::numeric_limits<double>::infinity();
    const Big vega = OracleVega(o, sigma);
    // A subnormal price is known only to 2^-1074, not to u of itself.
    const double priceUnits = std::fmax(1.0, 0x1p-1074 / (kU * request.marketPrice));
    const double ratio = priceUnits * std::fabs(request.marketPrice / (sigma.d() * vega.d()));
    const double allowed = (8 * (1 + ratio) + 4) * kU * sigma.d();
    Big error = Big(volatilityPercent) / Big(100.0) - sigma;
    return std::fabs(error.d()) / allowed;
}

enum class Region { inside, edge, outside };

struct InverseCheck {
    Region region;
    bool passed;
    double units;  // of the bound, where compared (else 0)
    std::string failure;
};

// Inside the bounds by more than 64 ulps: ok and within the bound. Within
// 64 ulps of either: either status, and within the bound where ok (unless
// the rounded price lies just beyond what any volatility gives). Outside:
// the status of that side.
inline InverseCheck CheckInverse(const PricedCase& c)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const auto ulp = [](double v) { return std::nextafter(std::fabs(v), kInf) - std::fabs(v); };
    ImpliedVolatilityRequest request = c.option;
    const BigOption o(request);
    request.marketPrice = OracleValuesAtSigma(o, Big(c.volatilityPercent) / Big(100.0)).price.d();
    const double lowest = OracleValuesAtSigma(o, Big(0.0)).price.d();
    const double highest = (request.put ? o.K * o.discount : o.S * o.dividendDiscount).d();
    const double price = request.marketPrice;
    const ExactVolatility got = ExactImpliedVolatility(request);
    const bool nearLow = std::fabs(price - lowest) <= 64 * ulp(lowest) + 0x1p-1070;
    const bool nearHigh = std::fabs(price - highest) <= 64 * ulp(highest);
    const std::string what = Describe(request) + " from " + std::to_string(c.volatilityPercent) + " %: ";
    Region region = Region::inside;
    if (nearLow || nearHigh) {
        region = Region::edge;
        if (got.status != RangeStatus::ok)
            return {region, true, 0, ""};
    } else if (price < lowest || price > highest || price == 0) {
        const RangeStatus want = price <= lowest ? RangeStatus::belowRange : RangeStatus::aboveRange;
        return {Region::outside, got.status == want, 0, got.status == want ? "" : what + "wrong status"};
    } else if (got.status != RangeStatus::ok) {
        return {region, false, 0, what + "not ok"};
    }
    const double units = InUnitsOfTheBound(request, got.volatilityPercent, got.volatilityPercent / 100);
    if (region == Region::edge && std::isinf(units))
        return {region, true, 0, ""};
    char text[96];
    std::snprintf(text, sizeof text, "%.17g, %.3g times the bound", got.volatilityPercent, units);
    return {region, units <= 1, units, units <= 1 ? "" : what + text};
}

}  // namespace tavrix::test
