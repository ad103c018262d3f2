// Exact prices and greeks from the normalised value of exact_terms.h.

#include "pricing/exact_black_scholes.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "pricing/exact_terms.h"
#include "pricing/float_environment.h"
#include "pricing/normal_distribution.h"

namespace tavrix {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kInverseSqrtTwoPi = 0x1.9884533d43651p-2;

// The total volatility sigma sqrt(T) as a double-double.
detail::DoubleDouble TotalVolatility(const detail::ExactTerms& terms, double volatilityPercent)
{
    const double plain = (volatilityPercent / 100) * terms.sqrtT.high;
    if (!(plain < 0x1p900))  // infinite (or NaN): no low part to carry
        return {plain, 0.0};
    return detail::Multiply(detail::Quotient(volatilityPercent, 100), terms.sqrtT);
}

// Phi(high + low) for a double-double argument: Phi(high) + phi(high) low,
// the next term below low^2 |high| phi(high) / 2, far below 1 u.
double NormalCdfOf(detail::DoubleDouble d) { return NormalCdf(d.high) + NormalDensity(d.high) * d.low; }

}  // namespace

static ExactValues ExactValuesOfInOurEnvironment(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    const detail::ExactTerms terms = detail::ExactTermsOf(option);
    const detail::DoubleDouble s = TotalVolatility(terms, volatilityPercent);
    // The option out of the money is a call where x < 0, a put where x > 0.
    const bool callOut = terms.x.high < 0 || (terms.x.high == 0 && !terms.put);
    const detail::DoubleDouble minusAbs =
        terms.x.high <= 0 ? terms.x : detail::DoubleDouble{-terms.x.high, -terms.x.low};
    const detail::NormalisedValue outside = detail::NormalisedOutOfTheMoney(minusAbs, s, terms.scale);
    // In the money (put where x < 0, call where x > 0) by |2 sinh(x/2)|.
    const bool inTheMoney = callOut == terms.put && terms.x.high != 0;
    const double intrinsic = inTheMoney ? terms.scale * std::fabs(detail::TwoSinhHalf(terms.x)) : 0.0;
    const double timeValue = outside.value;
    // NaN inputs: make every field NaN rather than a plausible value.
    if (!(s.high >= 0) || std::isnan(terms.scale) || std::isnan(terms.x.high))
        return {kNaN, kNaN, kNaN};
    return {intrinsic + timeValue, intrinsic, timeValue};
}

static double ExactPriceInOurEnvironment(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return ExactValuesOf(option, volatilityPercent).price;
}

static OptionGreeks ExactGreeksOfInOurEnvironment(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    const detail::ExactTerms terms = detail::ExactTermsOf(option);
    const double v = volatilityPercent / 100;
    const bool defined = terms.t > 0 && terms.t < kInfinity && v > 0 && v < kInfinity;
    if (!defined)
        return {kNaN, kNaN, kNaN, kNaN, kNaN};
    const detail::DoubleDouble total = TotalVolatility(terms, volatilityPercent);
    const double s = total.high;
    // d1 = x/s + s/2 and d2 = x/s - s/2 as double-doubles.
    detail::DoubleDouble h = detail::Divide(terms.x, s);
    h = detail::Normalised(h.high, h.low - h.high * (total.low / s));
    const detail::DoubleDouble d1 = detail::Add(h, {s / 2, total.low / 2});
    const detail::DoubleDouble d2 = detail::Add(h, {-s / 2, -total.low / 2});
    const double sign = terms.put ? -1.0 : 1.0;
    // Phi(d) for a call, -Phi(-d) for a put.
    const double n1 = sign * NormalCdfOf(terms.put ? detail::DoubleDouble{-d1.high, -d1.low} : d1);
    const double n2 = sign * NormalCdfOf(terms.put ? detail::DoubleDouble{-d2.high, -d2.low} : d2);
    // S e^(-qT) phi(d1) = K e^(x/2 - rT) e^(-E) / sqrt(2 pi), E = (x/s)^2/2
    // + s^2/8, through the exact square of d1: phi(d1) from exp of the
    // double-double -d1^2/2.
    const detail::ExactSquare square = detail::SquareOf(d1.high);
    const double density =
        detail::ExpOfMinusTimes(square.high / 2, (square.low + 2 * d1.high * d1.low) / 2, kInverseSqrtTwoPi);
    const double dividendDiscount = detail::ExpOf(detail::Multiply({-terms.q, 0.0}, {terms.t, 0.0}));
    const double discountedSpot = terms.spot * dividendDiscount;
    const double discountedStrike = terms.strike * Exp(-terms.r * terms.t);
    const double spotDensity = discountedSpot * density;
    const double delta = dividendDiscount * n1;
    const double gamma = dividendDiscount * density / (terms.spot * s);
    const double vega = spotDensity * terms.sqrtT.high / 100;
    const double thetaPerYear =
        -(spotDensity * v) / (2 * terms.sqrtT.high) - terms.r * discountedStrike * n2 + terms.q * discountedSpot * n1;
    const double rho = terms.t * discountedStrike * n2 / 100;
    return {delta, gamma, vega, thetaPerYear / 365, rho};
}

static void ExactPricesInOurEnvironment(std::span<const ImpliedVolatilityRequest> options,
                                        std::span<const double> volatilitiesPercent, std::span<double> prices)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        prices[i] = ExactPrice(options[i], volatilitiesPercent[i]);
}

static void ExactGreeksInOurEnvironment(std::span<const ImpliedVolatilityRequest> options,
                                        std::span<const double> volatilitiesPercent, std::span<OptionGreeks> greeks)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        greeks[i] = ExactGreeksOf(options[i], volatilitiesPercent[i]);
}

// The public functions, each in the library's floating-point environment
// whatever the caller's (float_environment.h).
ExactValues ExactValuesOf(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return detail::InLibraryEnvironment([&] { return ExactValuesOfInOurEnvironment(option, volatilityPercent); });
}

double ExactPrice(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return detail::InLibraryEnvironment([&] { return ExactPriceInOurEnvironment(option, volatilityPercent); });
}

OptionGreeks ExactGreeksOf(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return detail::InLibraryEnvironment([&] { return ExactGreeksOfInOurEnvironment(option, volatilityPercent); });
}

void ExactPrices(std::span<const ImpliedVolatilityRequest> options, std::span<const double> volatilitiesPercent,
                 std::span<double> prices)
{
    detail::InLibraryEnvironment([&] { ExactPricesInOurEnvironment(options, volatilitiesPercent, prices); });
}

void ExactGreeks(std::span<const ImpliedVolatilityRequest> options, std::span<const double> volatilitiesPercent,
                 std::span<OptionGreeks> greeks)
{
    detail::InLibraryEnvironment([&] { ExactGreeksInOurEnvironment(options, volatilitiesPercent, greeks); });
}

}  // namespace tavrix
