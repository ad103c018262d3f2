// The bound on the pricer's rounding noise that the range status rests on
// (pricing/range_status.cpp), against the exact values of the same formula
// with MPFR: the cumulative normal's evaluation within its 10 units of
// 2^-53, and prices within the bound at every volatility, around the exact
// price at the pricer's own d1 and d2, and at the top of the bracket also
// around the exact price at the exact d1 and d2.

#include <cmath>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "pricing/black_scholes_steps.h"
#include "pricing/pricing.h"

namespace {

constexpr mpfr_prec_t kBits = 256;

// An MPFR number that cleans up after itself.
class Big {
public:
    Big() { mpfr_init2(v, kBits); }
    explicit Big(double x) : Big() { mpfr_set_d(v, x, MPFR_RNDN); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    mpfr_t v;
};

// N(x) of the approximation on its double coefficients, with an exact
// exponential: what the pricer's CumulativeNormal would give without
// rounding.
void ExactNormal(mpfr_t n, const mpfr_t x)
{
    namespace d = tavrix::detail;
    Big a, k, t, poly, density;
    mpfr_abs(a.v, x, MPFR_RNDN);
    mpfr_mul_d(k.v, a.v, d::kNormalP, MPFR_RNDN);
    mpfr_add_ui(k.v, k.v, 1, MPFR_RNDN);
    mpfr_ui_div(k.v, 1, k.v, MPFR_RNDN);
    mpfr_set_d(poly.v, d::kNormalB5, MPFR_RNDN);
    for (double b : {d::kNormalB4, d::kNormalB3, d::kNormalB2, d::kNormalB1}) {
        mpfr_mul(poly.v, poly.v, k.v, MPFR_RNDN);
        mpfr_add_d(poly.v, poly.v, b, MPFR_RNDN);
    }
    mpfr_mul(poly.v, poly.v, k.v, MPFR_RNDN);
    mpfr_sqr(t.v, a.v, MPFR_RNDN);
    mpfr_div_2ui(t.v, t.v, 1, MPFR_RNDN);
    mpfr_neg(t.v, t.v, MPFR_RNDN);
    mpfr_exp(density.v, t.v, MPFR_RNDN);
    mpfr_mul_d(density.v, density.v, d::kNormalDensityScale, MPFR_RNDN);
    mpfr_mul(n, density.v, poly.v, MPFR_RNDN);  // the tail
    if (mpfr_sgn(x) >= 0)
        mpfr_ui_sub(n, 1, n, MPFR_RNDN);
}

// The exact price of the formula at d1 and d2, the terms as the pricer has
// them: A N(d1) - B N(d2), and the put that plus (B - A).
double ExactPrice(const tavrix::VolatilityFreeTerms& terms, const mpfr_t d1, const mpfr_t d2, bool put, double model)
{
    Big n1, n2, price, b;
    ExactNormal(n1.v, d1);
    ExactNormal(n2.v, d2);
    mpfr_mul_d(price.v, n1.v, terms.discountedSpot, MPFR_RNDN);
    mpfr_mul_d(b.v, n2.v, terms.discountedStrike, MPFR_RNDN);
    mpfr_sub(price.v, price.v, b.v, MPFR_RNDN);
    if (put) {
        mpfr_add_d(price.v, price.v, terms.discountedStrike, MPFR_RNDN);
        mpfr_sub_d(price.v, price.v, terms.discountedSpot, MPFR_RNDN);
    }
    // The error of the model price, exactly, then rounded.
    mpfr_sub_d(price.v, price.v, model, MPFR_RNDN);
    return std::fabs(mpfr_get_d(price.v, MPFR_RNDN));
}

TEST(CumulativeNormal, evaluates_the_approximation_within_ten_units_of_two_to_the_minus_53)
{
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> anywhere(-40, 40), nearZero(-2, 2);
    double worst = 0;
    Big x, exact;
    for (int i = 0; i < 400'000 / TAVRIX_SWEEP_DIVISOR; ++i) {
        const double arg = i % 2 ? anywhere(random) : nearZero(random);
        mpfr_set_d(x.v, arg, MPFR_RNDN);
        ExactNormal(exact.v, x.v);
        mpfr_sub_d(exact.v, exact.v, tavrix::CumulativeNormal(arg), MPFR_RNDN);
        worst = std::fmax(worst, std::fabs(mpfr_get_d(exact.v, MPFR_RNDN)));
    }
    EXPECT_LE(worst, 10 * 0x1p-53);
    std::printf("largest error seen: %.2f units of 2^-53 (bound 10)\n", worst / 0x1p-53);
}

TEST(RangeLimits, bound_the_pricer_s_rounding_noise_at_every_volatility_and_at_the_top)
{
    std::mt19937_64 random(32);
    std::uniform_real_distribution<double> unit(0, 1);
    double worst = 0, worstAtTop = 0;  // error / bound
    for (int i = 0; i < 100'000 / TAVRIX_SWEEP_DIVISOR; ++i) {
        tavrix::ImpliedVolatilityRequest q{};
        q.spot = std::exp2(-10 + 27 * unit(random));             // 0.001 to 130,000
        q.strike = q.spot * std::exp2(-2.5 + 5 * unit(random));  // from a sixth to 6 times the spot
        q.days = i % 3 == 0 ? std::floor(1 + 60 * unit(random)) : 5000 * unit(random);
        q.ratePercent = i % 5 == 0 ? 0.0 : -2 + 22 * unit(random);
        q.dividendPercent = i % 2 == 0 ? 0.0 : 15 * unit(random);
        q.put = i % 4 >= 2;
        const double volatilities[] = {0, 1e-6 * unit(random), unit(random), 500 * unit(random),
                                       tavrix::kSearchHighest};
        const double volatility = volatilities[i % 5];

        const tavrix::VolatilityFreeTerms terms =
            tavrix::VolatilityFreeTermsOf(q.strike, q.spot, q.days, q.ratePercent, q.dividendPercent);
        const tavrix::RangeLimits limits = tavrix::RangeLimitsOf(q);
        tavrix::OptionValues v;
        tavrix::PriceOptions(v, terms, volatility);
        const double model = q.put ? v.put : v.call;

        // Around the exact price at the pricer's own d1 and d2.
        if (std::isfinite(v.d1) && std::isfinite(v.d2)) {
            const Big d1(v.d1), d2(v.d2);
            const double error = ExactPrice(terms, d1.v, d2.v, q.put, model);
            worst = std::fmax(worst, error / limits.noiseLowest);
            ASSERT_LE(error, limits.noiseLowest)
                << "volatility " << volatility << " strike " << q.strike << " spot " << q.spot << " days " << q.days;
        } else {
            // Zero volatility: d1 and d2 are infinite, N exactly 0 or 1.
            const double intrinsic = q.put ? std::fmax(terms.discountedStrike - terms.discountedSpot, 0.0)
                                           : std::fmax(terms.discountedSpot - terms.discountedStrike, 0.0);
            if (!std::isnan(model)) {
                ASSERT_LE(std::fabs(model - intrinsic), limits.noiseLowest);
            }
        }
        // At the top, around the exact price at the exact d1 and d2 of the
        // terms: d1 = (ln(A/K) + (r + 12.5) t) / (5 sqrt(t)), d2 = d1 - 5 sqrt(t).
        if (volatility == tavrix::kSearchHighest && terms.t > 0) {
            Big s, d1, d2;
            mpfr_set_d(s.v, terms.sqrtT, MPFR_RNDN);
            mpfr_mul_ui(s.v, s.v, 5, MPFR_RNDN);
            mpfr_set_d(d1.v, terms.r, MPFR_RNDN);
            mpfr_add_d(d1.v, d1.v, 12.5, MPFR_RNDN);
            mpfr_mul_d(d1.v, d1.v, terms.t, MPFR_RNDN);
            mpfr_add_d(d1.v, d1.v, terms.logMoneyness, MPFR_RNDN);
            mpfr_div(d1.v, d1.v, s.v, MPFR_RNDN);
            mpfr_sub(d2.v, d1.v, s.v, MPFR_RNDN);
            const double error = ExactPrice(terms, d1.v, d2.v, q.put, model);
            worstAtTop = std::fmax(worstAtTop, error / limits.noiseHighest);
            ASSERT_LE(error, limits.noiseHighest) << "strike " << q.strike << " spot " << q.spot << " days " << q.days;
        }
    }
    std::printf("largest error seen, of the bound: %.3f at any volatility, %.3f at the top\n", worst, worstAtTop);
}

}  // namespace
