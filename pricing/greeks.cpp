// The greeks in closed form, one option at a time and in blocks whose
// loops run several options side by side; both run the same per-option
// arithmetic on the same correctly rounded exponentials, so they give the
// same doubles.

#include "pricing/greeks.h"

#include <cmath>

#include <cstddef>
#include <limits>

#include "pricing/black_scholes.h"
#include "pricing/black_scholes_steps.h"
#include "pricing/elementary_functions.h"
#include "pricing/exp_fast_path.h"
#include "pricing/exp_lanes.h"
#include "pricing/float_environment.h"
#include "pricing/unguarded.h"

namespace tavrix {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// 1/sqrt(2 pi) correctly rounded: the density is the exact one here, not
// the twelve-digit constant inside the cumulative normal's approximation.
constexpr double kInverseSqrtTwoPi = 0x1.9884533d43651p-2;  // 0.3989422804014327

// Options per block of the batch: enough for the loops to keep the vector
// units busy, few enough for the stack.
constexpr int kBlock = 32;

// An option's volatility-free part, for its greeks: one array per field,
// for a block of options, so that the loops over them vectorise.
struct Options {
    double spot[kBlock], discountedSpot[kBlock], discountedStrike[kBlock], t[kBlock], r[kBlock], sqrtT[kBlock],
        logMoneyness[kBlock];
    double q[kBlock];                 // dividend yield as a fraction
    double dividendDiscount[kBlock];  // e^(-q t), exactly 1 without a dividend
    double put[kBlock];               // 1 for a put, 0 for a call

    void Set(int i, const OptionTerms& o)
    {
        const VolatilityFreeTerms terms =
            detail::VolatilityFreeTermsUnguarded(o.strike, o.spot, o.days, o.ratePercent, o.dividendPercent);
        spot[i] = o.spot;
        discountedSpot[i] = terms.discountedSpot;
        discountedStrike[i] = terms.discountedStrike;
        t[i] = terms.t;
        r[i] = terms.r;
        sqrtT[i] = terms.sqrtT;
        logMoneyness[i] = terms.logMoneyness;
        q[i] = o.dividendPercent / 100;
        dividendDiscount[i] = o.dividendPercent == 0 ? 1.0 : 1.0 / detail::ExpUnguarded(q[i] * terms.t);
        put[i] = o.kind == OptionKind::put ? 1.0 : 0.0;
    }

    VolatilityFreeTerms Terms(int i) const
    {
        return {discountedSpot[i], t[i], r[i], sqrtT[i], logMoneyness[i], discountedStrike[i]};
    }
};

// d1 and d2 as the pricer has them, except where sigma^2 t overflows
// (sigma beyond about 1.3e154, or less over a very long time): there d1 as
// written is inf / finite = inf and d2 = inf - s = inf too, which would give
// the greeks of zero volatility (theta and rho of the intrinsic value).
// Grouped as a +- s/2 with a = (ln(S/K) + r t) / s, nothing overflows while
// s does not: N(d2) = 0, the density 0, and the greeks are the limit the
// price has there (the call worth the discounted spot). Every other d1 is
// the pricer's, to the bit: this changes only arguments that were infinite.
[[gnu::always_inline]] inline detail::NormalArguments<double> ArgumentsAt(const VolatilityFreeTerms& terms,
                                                                          double volatilityPercent)
{
    detail::NormalArguments<double> d = detail::NormalArgumentsAt(terms, volatilityPercent);
    if (std::isinf(d.d1)) [[unlikely]] {
        const double s = volatilityPercent / 100 * terms.sqrtT;
        const double drift = terms.logMoneyness + terms.r * terms.t;
        if (s > 0 && std::isfinite(s) && std::isfinite(drift)) {
            const double a = drift / s;
            d = {a + 0.5 * s, a - 0.5 * s};
        }
    }
    return d;
}

// The greeks of option i at a volatility from the cumulative normals at d1
// and d2 and from e^(-d1^2/2), the exponential the first of them was made
// from (the same double whatever the sign of d1).
[[gnu::always_inline]] inline OptionGreeks GreeksFrom(const Options& o, int i, double volatilityPercent,
                                                      double normalD1, double normalD2, double expOfD1)
{
    // Every value is worked out, then selected, so that the loops over
    // options have no branch (the compiler does not move an operation that
    // might raise a floating-point exception out of a condition).
    const double v = volatilityPercent / 100;
    const double density = expOfD1 * kInverseSqrtTwoPi;
    // A put's by the parity its price comes from: N(d) - 1 for -N(-d).
    const bool put = o.put[i] != 0;
    const double putN1 = normalD1 - 1, putN2 = normalD2 - 1;
    const double n1 = put ? putN1 : normalD1;
    const double n2 = put ? putN2 : normalD2;
    // Per year: the decay of the time value at a fixed forward, then the
    // drift of the discounted strike and of the discounted spot.
    const double decay = -(o.discountedSpot[i] * density * v) / (2 * o.sqrtT[i]);
    const double thetaPerYear = decay - o.r[i] * o.discountedStrike[i] * n2 + o.q[i] * o.discountedSpot[i] * n1;
    const double delta = o.dividendDiscount[i] * n1;
    const double gamma = o.dividendDiscount[i] * density / (o.spot[i] * (v * o.sqrtT[i]));
    const double vega = o.discountedSpot[i] * density * o.sqrtT[i] / 100;
    const double theta = thetaPerYear / 365;
    const double rho = o.t[i] * o.discountedStrike[i] * n2 / 100;
    // No derivative where there is no time or no volatility.
    const bool defined = (o.t[i] > 0) & (o.t[i] < kInfinity) & (v > 0) & (v < kInfinity);
    return {defined ? delta : kNaN, defined ? gamma : kNaN, defined ? vega : kNaN, defined ? theta : kNaN,
            defined ? rho : kNaN};
}

// The greeks of options whose terms termsOf(options[i]) gives.
template <class Option, class TermsOfOption>
void GreeksOfBlocks(std::span<const Option> options, std::span<const double> volatilitiesPercent,
                    std::span<OptionGreeks> greeks, TermsOfOption termsOf)
{
    for (std::size_t first = 0; first < options.size(); first += kBlock) {
        const std::size_t left = options.size() - first;
        const int count = left < kBlock ? static_cast<int>(left) : kBlock;
        // A short last block repeats its first option in the spare lanes.
        Options o;
        double volatility[kBlock];
        for (int i = 0; i < kBlock; ++i) {
            const std::size_t from = first + static_cast<std::size_t>(i < count ? i : 0);
            o.Set(i, termsOf(options[from]));
            volatility[i] = volatilitiesPercent[from];
        }
        // The cumulative normals up to their exponentials, the exponentials
        // of all of them together, then the rest.
        double d1[kBlock], d2[kBlock], k1[kBlock], k2[kBlock], e[2 * kBlock];
        for (int i = 0; i < kBlock; ++i) {
            const detail::NormalArguments<double> d = ArgumentsAt(o.Terms(i), volatility[i]);
            const detail::NormalBeforeExp<double> n1 = detail::StartNormal(d.d1);
            const detail::NormalBeforeExp<double> n2 = detail::StartNormal(d.d2);
            d1[i] = d.d1;
            d2[i] = d.d2;
            k1[i] = n1.k;
            k2[i] = n2.k;
            e[i] = n1.exponent;
            e[kBlock + i] = n2.exponent;
        }
        detail::ExpsInPlace<2 * kBlock>(e);
        double delta[kBlock], gamma[kBlock], vega[kBlock], theta[kBlock], rho[kBlock];
        for (int i = 0; i < kBlock; ++i) {
            const double normalD1 = detail::FinishNormal(detail::NormalBeforeExp<double>{d1[i] < 0, k1[i], 0}, e[i]);
            const double normalD2 =
                detail::FinishNormal(detail::NormalBeforeExp<double>{d2[i] < 0, k2[i], 0}, e[kBlock + i]);
            const OptionGreeks g = GreeksFrom(o, i, volatility[i], normalD1, normalD2, e[i]);
            delta[i] = g.delta;
            gamma[i] = g.gamma;
            vega[i] = g.vega;
            theta[i] = g.theta;
            rho[i] = g.rho;
        }
        for (int i = 0; i < count; ++i)
            greeks[first + static_cast<std::size_t>(i)] = {delta[i], gamma[i], vega[i], theta[i], rho[i]};
    }
}

}  // namespace

OptionGreeks GreeksOf(const OptionTerms& option, double volatilityPercent)
{
    return detail::InLibraryEnvironment([&] {
        Options o;
        o.Set(0, option);
        const detail::NormalArguments<double> d = ArgumentsAt(o.Terms(0), volatilityPercent);
        const detail::NormalBeforeExp<double> n1 = detail::StartNormal(d.d1);
        const detail::NormalBeforeExp<double> n2 = detail::StartNormal(d.d2);
        const double e1 = detail::ExpInline(n1.exponent);
        const double e2 = detail::ExpInline(n2.exponent);
        return GreeksFrom(o, 0, volatilityPercent, detail::FinishNormal(n1, e1), detail::FinishNormal(n2, e2), e1);
    });
}

void Greeks(std::span<const OptionTerms> options, std::span<const double> volatilitiesPercent,
            std::span<OptionGreeks> greeks)
{
    detail::InLibraryEnvironment([&] {
        GreeksOfBlocks(options, volatilitiesPercent, greeks,
                       [](const OptionTerms& o) -> const OptionTerms& { return o; });
    });
}

OptionGreeks GreeksOf(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return GreeksOf(TermsOf(option), volatilityPercent);
}

void Greeks(std::span<const ImpliedVolatilityRequest> options, std::span<const double> volatilitiesPercent,
            std::span<OptionGreeks> greeks)
{
    detail::InLibraryEnvironment([&] {
        GreeksOfBlocks(options, volatilitiesPercent, greeks,
                       [](const ImpliedVolatilityRequest& o) { return TermsOf(o); });
    });
}

}  // namespace tavrix
