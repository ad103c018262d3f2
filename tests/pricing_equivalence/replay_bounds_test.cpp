// The bounds the replayed search's proof rests on (pricing/replayed_search.h),
// each against MPFR: the range of the approximate normal's slope factor Q
// and of G (what makes x / Q increasing), the jump of the approximate normal
// at 0, the cumulative normal's rounding error, and the bound (E) of the
// floating-point pricing against the same pricing in real arithmetic.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "pricing/black_scholes.h"
#include "pricing/black_scholes_steps.h"
#include "pricing/replayed_search.h"
#include "tests/pricing_equivalence/replay_cases.h"

namespace {

using namespace tavrix::detail;

constexpr mpfr_prec_t kBits = 160;

// An MPFR number that cleans up after itself.
struct Big {
    mpfr_t v;
    Big() { mpfr_init2(v, kBits); }
    explicit Big(double x) : Big() { mpfr_set_d(v, x, MPFR_RNDN); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    double Get() const { return mpfr_get_d(v, MPFR_RNDN); }
};

const double kB[6] = {0, kNormalB1, kNormalB2, kNormalB3, kNormalB4, kNormalB5};

// Coefficients of Q(k) = (1 - k) B(k) / (p k) + p k^2 B'(k), j = 0..6, and of
// G(k) = Q + k (1 - k) Q'(k), j = 0..7, from the doubles the code uses.
struct Polynomials {
    double q[8] = {}, g[8] = {};
    Polynomials()
    {
        // In MPFR, rounded to double at the end: the rounding (1e-16) is far
        // inside the slack the tests leave.
        Big qb[8], gb[8], t, u;
        const Big p(kNormalP);
        for (int j = 0; j <= 6; ++j) {
            const double next = j + 1 <= 5 ? kB[j + 1] : 0.0;
            const double here = j <= 5 ? kB[j] : 0.0;
            mpfr_set_d(t.v, next, MPFR_RNDN);
            mpfr_sub_d(t.v, t.v, here, MPFR_RNDN);
            mpfr_div(qb[j].v, t.v, p.v, MPFR_RNDN);
            if (j >= 2 && j - 1 <= 5) {
                mpfr_mul_d(u.v, p.v, (j - 1) * kB[j - 1], MPFR_RNDN);
                mpfr_add(qb[j].v, qb[j].v, u.v, MPFR_RNDN);
            }
        }
        for (int j = 0; j <= 7; ++j) {
            mpfr_set_zero(gb[j].v, 1);
            if (j <= 6)
                mpfr_mul_d(gb[j].v, qb[j].v, j + 1, MPFR_RNDN);
            if (j >= 1) {
                mpfr_mul_d(t.v, qb[j - 1].v, j - 1, MPFR_RNDN);
                mpfr_sub(gb[j].v, gb[j].v, t.v, MPFR_RNDN);
            }
        }
        for (int j = 0; j < 8; ++j) {
            q[j] = qb[j].Get();
            g[j] = gb[j].Get();
        }
    }
};

// Range of a polynomial on [0, 1] from a grid of n + 1 points, widened by
// half a grid step times the bound sum j |c_j| of its derivative there.
struct Range {
    double low, high;
};
Range RangeOn01(const double* c, int degree, int n)
{
    Big x, y, term;
    double lowest = INFINITY, highest = -INFINITY;
    for (int i = 0; i <= n; ++i) {
        mpfr_set_d(x.v, static_cast<double>(i) / n, MPFR_RNDN);
        mpfr_set_d(y.v, c[degree], MPFR_RNDN);
        for (int j = degree - 1; j >= 0; --j) {
            mpfr_mul(y.v, y.v, x.v, MPFR_RNDN);
            mpfr_add_d(y.v, y.v, c[j], MPFR_RNDN);
        }
        const double value = y.Get();
        lowest = std::fmin(lowest, value);
        highest = std::fmax(highest, value);
    }
    double lipschitz = 0;
    for (int j = 1; j <= degree; ++j)
        lipschitz += j * std::fabs(c[j]);
    const double slack = lipschitz / (2.0 * n) * 1.0001;
    return {lowest - slack, highest + slack};
}

TEST(ReplayBounds, the_slope_factor_of_the_approximate_normal_stays_in_its_stated_range)
{
    const Polynomials poly;
    // Q's value at k = 1 and its limit at k = 0 are the ends the range is made of.
    EXPECT_NEAR(poly.q[0], kNormalB1 / kNormalP, 1e-15);
    const Range q = RangeOn01(poly.q, 6, 1'000'000);
    EXPECT_GE(q.low, kQLow) << "Q can fall to " << q.low;
    EXPECT_LE(q.high, kQHigh) << "Q can rise to " << q.high;
    // x / Q(k(x)) increases at a rate of at least kSlopeRatio: G / Q^2.
    const Range g = RangeOn01(poly.g, 7, 1'000'000);
    EXPECT_GE(g.low, kSlopeRatio * kQHigh * kQHigh) << "G can fall to " << g.low;
}

// N~(x) in real arithmetic with the code's constants.
double ApproximateNormal(double x, Big& scratch)
{
    Big a(std::fabs(x)), k, e, poly, t;
    mpfr_mul_d(k.v, a.v, kNormalP, MPFR_RNDN);
    mpfr_add_ui(k.v, k.v, 1, MPFR_RNDN);
    mpfr_ui_div(k.v, 1, k.v, MPFR_RNDN);
    mpfr_sqr(e.v, a.v, MPFR_RNDN);
    mpfr_mul_d(e.v, e.v, -0.5, MPFR_RNDN);
    mpfr_exp(e.v, e.v, MPFR_RNDN);
    mpfr_mul_d(e.v, e.v, kNormalDensityScale, MPFR_RNDN);
    mpfr_set_d(poly.v, kNormalB5, MPFR_RNDN);
    for (int i = 4; i >= 1; --i) {
        mpfr_mul(poly.v, poly.v, k.v, MPFR_RNDN);
        mpfr_add_d(poly.v, poly.v, kB[i], MPFR_RNDN);
    }
    mpfr_mul(poly.v, poly.v, k.v, MPFR_RNDN);
    mpfr_mul(t.v, e.v, poly.v, MPFR_RNDN);  // the tail
    if (x < 0) {
        mpfr_set(scratch.v, t.v, MPFR_RNDN);
    } else {
        mpfr_ui_sub(scratch.v, 1, t.v, MPFR_RNDN);
    }
    return scratch.Get();
}

TEST(ReplayBounds, the_approximate_normal_jumps_up_at_zero_by_less_than_the_stated_jump)
{
    Big above, below;
    ApproximateNormal(0.0, above);
    ApproximateNormal(-0x1p-1074, below);
    Big jump;
    mpfr_sub(jump.v, above.v, below.v, MPFR_RNDN);
    EXPECT_GT(jump.Get(), 0);
    EXPECT_LE(jump.Get(), kNormalJump);
    EXPECT_GT(jump.Get(), kNormalJump / 2) << "the stated jump is far from the real one";
}

TEST(ReplayBounds, the_cumulative_normal_is_within_its_stated_error_of_the_real_arithmetic_one)
{
    Big real, diff;
    double worst = 0, worstAt = 0;
    tavrix::test::ReplayCaseGenerator random(7);
    auto check = [&](double x) {
        ApproximateNormal(x, real);
        mpfr_sub_d(diff.v, real.v, tavrix::CumulativeNormal(x), MPFR_RNDN);
        const double error = std::fabs(diff.Get());
        if (error > worst) {
            worst = error;
            worstAt = x;
        }
    };
    for (int i = 0; i < 200'000; ++i) {
        check(random.Uniform(-8, 8));
        check(std::ldexp(random.Uniform(-1, 1), -random.Below(60)));  // near 0
        check(random.Uniform(-40, 40));
    }
    for (double x : {0.0, -0.0, 1e-300, -1e-300, 38.6, -38.6, 1e10, -1e10, 1e200})
        check(x);
    std::printf("largest error of the cumulative normal: %.3g ulps of 1 (at %.17g); bound %g\n", worst / 0x1p-53,
                worstAt, kNormalError / 0x1p-53);
    EXPECT_LE(worst, kNormalError) << "at " << worstAt;
}

// The call or put price in real arithmetic with the code's doubles for every
// term of the option, at sigma percent.
double RealPrice(const tavrix::VolatilityFreeTerms& o, double sigma, bool put)
{
    Big v(sigma), s, d1, d2, t, n1, n2, price;
    mpfr_div_ui(v.v, v.v, 100, MPFR_RNDN);
    mpfr_mul_d(s.v, v.v, o.sqrtT, MPFR_RNDN);
    mpfr_sqr(t.v, v.v, MPFR_RNDN);
    mpfr_mul_d(t.v, t.v, 0.5, MPFR_RNDN);
    mpfr_add_d(t.v, t.v, o.r, MPFR_RNDN);
    mpfr_mul_d(t.v, t.v, o.t, MPFR_RNDN);
    mpfr_add_d(t.v, t.v, o.logMoneyness, MPFR_RNDN);
    mpfr_div(d1.v, t.v, s.v, MPFR_RNDN);
    mpfr_sub(d2.v, d1.v, s.v, MPFR_RNDN);
    // N~ at the real argument.
    auto normal = [](const Big& x, Big& out) {
        Big a, k, e, poly;
        mpfr_abs(a.v, x.v, MPFR_RNDN);
        mpfr_mul_d(k.v, a.v, kNormalP, MPFR_RNDN);
        mpfr_add_ui(k.v, k.v, 1, MPFR_RNDN);
        mpfr_ui_div(k.v, 1, k.v, MPFR_RNDN);
        mpfr_sqr(e.v, a.v, MPFR_RNDN);
        mpfr_mul_d(e.v, e.v, -0.5, MPFR_RNDN);
        mpfr_exp(e.v, e.v, MPFR_RNDN);
        mpfr_mul_d(e.v, e.v, kNormalDensityScale, MPFR_RNDN);
        mpfr_set_d(poly.v, kNormalB5, MPFR_RNDN);
        for (int i = 4; i >= 1; --i) {
            mpfr_mul(poly.v, poly.v, k.v, MPFR_RNDN);
            mpfr_add_d(poly.v, poly.v, kB[i], MPFR_RNDN);
        }
        mpfr_mul(poly.v, poly.v, k.v, MPFR_RNDN);
        mpfr_mul(e.v, e.v, poly.v, MPFR_RNDN);
        if (mpfr_sgn(x.v) < 0)
            mpfr_set(out.v, e.v, MPFR_RNDN);
        else
            mpfr_ui_sub(out.v, 1, e.v, MPFR_RNDN);
    };
    normal(d1, n1);
    normal(d2, n2);
    mpfr_mul_d(n1.v, n1.v, o.discountedSpot, MPFR_RNDN);
    mpfr_mul_d(n2.v, n2.v, o.discountedStrike, MPFR_RNDN);
    mpfr_sub(price.v, n1.v, n2.v, MPFR_RNDN);
    if (put)
        mpfr_add_d(price.v, price.v, o.discountedStrike - o.discountedSpot, MPFR_RNDN);
    return price.Get();
}

TEST(ReplayBounds, every_floating_point_pricing_is_within_the_stated_bound_of_the_real_arithmetic_one)
{
    tavrix::test::ReplayCaseGenerator cases(11);
    double worstShare = 0;
    std::string worstCase;
    int checked = 0;
    for (int i = 0; i < 20'000; ++i) {
        const tavrix::test::ReplayCase c = cases.Next();
        const double sigmas[] = {cases.Uniform(0, 500), cases.Midpoint(cases.Below(tavrix::kSearchStepsUp)),
                                 tavrix::kSearchLowestResult, tavrix::kSearchHighestResult, cases.Uniform(0, 1)};
        const PricingErrorBound bound = PricingErrorBoundOf(c.terms);
        for (double sigma : sigmas) {
            tavrix::OptionValues values;
            tavrix::PriceOptions(values, c.terms, sigma);
            const double fl = c.put ? values.put : values.call;
            const double real = RealPrice(c.terms, sigma, c.put);
            double allowed = bound.At(sigma / 100 * c.terms.sqrtT);
            // Away from the normal's jump at 0 the bound holds without it,
            // which puts the rounding terms themselves to the test.
            if (std::fabs(values.d1) > 1e-3 && std::fabs(values.d2) > 1e-3)
                allowed -= (c.terms.discountedSpot + c.terms.discountedStrike) * kNormalJump;
            const double share = std::fabs(fl - real) / allowed;
            ++checked;
            if (share > worstShare) {
                worstShare = share;
                std::ostringstream os;
                os.precision(17);
                os << (c.put ? "put" : "call") << " S " << c.terms.discountedSpot << " K " << c.terms.discountedStrike
                   << " t " << c.terms.t << " L " << c.terms.logMoneyness << " r " << c.terms.r << " sigma " << sigma
                   << ": " << fl << " vs " << real << ", bound " << allowed;
                worstCase = os.str();
            }
        }
    }
    std::printf("%d pricings; the largest error is %.3g of its bound (%s)\n", checked, worstShare, worstCase.c_str());
    EXPECT_LE(worstShare, 1.0) << worstCase;
}

}  // namespace

// Terms built from the inputs hold rho0 = (K / S) e^(L + r t) within
// u (|r| t + 1.01 |L| + 3.01) of 1 in the logarithm, which is what lets the
// public searches skip the check of rho: over strikes, spots, times, rates
// and dividends to the edges of the proof's domain.
TEST(ReplayBounds, terms_built_from_the_inputs_keep_rho_within_the_stated_bound_of_one)
{
    std::mt19937_64 bits(24);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(bits() >> 11) * 0x1p-53); };
    constexpr double u = 0x1p-53;
    int checked = 0;
    double worst = 0;  // the largest |ln rho0| relative to its bound
    for (int i = 0; i < 200000; ++i) {
        const double strike = std::exp(uniform(std::log(1e-100), std::log(1e100)));
        const double spot = strike * std::exp(uniform(-52, 52));
        const double days = i % 5 == 0 ? uniform(1e-4, 2) : uniform(0.01, 36500);
        const double rate = i % 3 == 0 ? uniform(-200, 200) : uniform(-5, 25);
        const double dividend = i % 2 == 0 ? uniform(0, 30) : 0.0;
        const tavrix::VolatilityFreeTerms o = tavrix::VolatilityFreeTermsOf(strike, spot, days, rate, dividend);
        const double S = o.discountedSpot, K = o.discountedStrike;
        if (!(std::fabs(o.logMoneyness) <= 50 && std::fabs(o.r * o.t) <= 50 && o.t <= 100 && S >= 1e-150 &&
              S <= 1e150 && K >= 1e-150 && K <= 1e150))
            continue;
        Big lnRho, x, rt;
        mpfr_set_d(x.v, K, MPFR_RNDN);
        mpfr_log(lnRho.v, x.v, MPFR_RNDN);
        mpfr_set_d(x.v, S, MPFR_RNDN);
        mpfr_log(x.v, x.v, MPFR_RNDN);
        mpfr_sub(lnRho.v, lnRho.v, x.v, MPFR_RNDN);
        mpfr_add_d(lnRho.v, lnRho.v, o.logMoneyness, MPFR_RNDN);
        mpfr_set_d(rt.v, o.r, MPFR_RNDN);
        mpfr_mul_d(rt.v, rt.v, o.t, MPFR_RNDN);
        mpfr_add(lnRho.v, lnRho.v, rt.v, MPFR_RNDN);
        const double got = std::fabs(lnRho.Get());
        const double bound = u * (std::fabs(o.r) * o.t + 1.01 * std::fabs(o.logMoneyness) + 3.01);
        ASSERT_LE(got, bound) << "strike " << strike << " spot " << spot << " days " << days << " rate " << rate
                              << " dividend " << dividend;
        // With the v^2 term (27 u t), rho itself stays within kRhoBound of 1.
        ASSERT_LT(std::expm1(bound + 27 * u * o.t), kRhoBound);
        worst = std::max(worst, got / bound);
        ++checked;
    }
    EXPECT_GT(checked, 100000);
    // Not vacuous: some terms come within a fair share of the bound.
    EXPECT_GT(worst, 0.2);
}
