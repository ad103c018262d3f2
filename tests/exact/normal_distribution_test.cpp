// The normal distribution of the exact method against MPFR at 256 bits:
// the stated bounds in ulps, in both tails, around 0, at the seams between
// the polynomial pieces and at the switch to the asymptotic series.

#include "pricing/normal_distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/exact/mpfr_exact.h"

namespace tavrix::test {
namespace {

// Arguments aimed at the edges: every seam k and its neighbouring doubles,
// 0 and the tiniest numbers, then a dense uniform sweep of [-lo, hi].
std::vector<double> Arguments(double lo, double hi, int random)
{
    std::vector<double> xs = {0.0, -0.0, 0x1p-1074, -0x1p-1074, 1e-300, -1e-300, 1e-9, -1e-9};
    for (int k = 0; k <= 40; ++k) {
        for (const double sign : {1.0, -1.0}) {
            const double x = sign * k;
            xs.push_back(x);
            xs.push_back(std::nextafter(x, 0.0));
            xs.push_back(std::nextafter(x, sign * 100));
        }
    }
    std::mt19937_64 generator(20270103);
    std::uniform_real_distribution<double> uniform(lo, hi);
    for (int i = 0; i < random; ++i)
        xs.push_back(uniform(generator));
    std::vector<double> kept;
    for (const double x : xs)
        if (x >= lo && x <= hi)
            kept.push_back(x);
    return kept;
}

TEST(NormalDistribution, CdfWithinFiveUlpsFromTheFarLowerTailToOne)
{
    double worst = 0;
    for (const double x : Arguments(-40, 9, 8000)) {
        const double ulps = UlpsFrom(NormalCdf(x), NormalCdfWide(Wide(x)));
        worst = std::fmax(worst, ulps);
        ASSERT_LE(ulps, 5.0) << "x = " << x;
    }
    RecordProperty("worst_ulps", std::to_string(worst));
}

TEST(NormalDistribution, CdfNearZeroWithinFiveUlps)
{
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (int i = 0; i < 5000; ++i) {
        const double x = uniform(generator) * std::ldexp(1.0, -(i % 60));
        ASSERT_LE(UlpsFrom(NormalCdf(x), NormalCdfWide(Wide(x))), 5.0) << "x = " << x;
    }
}

TEST(NormalDistribution, FarTailIsSubnormalThenZero)
{
    // Phi(-38) is about 2.9e-316, a subnormal: within the bound plus half a
    // unit of 2^-1074 (the UlpsFrom unit there).
    const double at38 = NormalCdf(-38);
    EXPECT_GT(at38, 2.8e-316);
    EXPECT_LT(at38, 3.0e-316);
    EXPECT_LE(UlpsFrom(at38, NormalCdfWide(Wide(-38.0))), 1.0);
    EXPECT_EQ(NormalCdf(-39), 0.0);
    EXPECT_EQ(NormalCdf(-1e300), 0.0);
    EXPECT_EQ(NormalCdf(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(NormalCdf(40), 1.0);
    EXPECT_EQ(NormalCdf(std::numeric_limits<double>::infinity()), 1.0);
    EXPECT_TRUE(std::isnan(NormalCdf(std::numeric_limits<double>::quiet_NaN())));
}

TEST(NormalDistribution, DensityWithinThreeUlps)
{
    for (const double x : Arguments(-39, 39, 5000))
        ASSERT_LE(UlpsFrom(NormalDensity(x), NormalDensityWide(Wide(x))), 3.0) << "x = " << x;
    EXPECT_EQ(NormalDensity(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_TRUE(std::isnan(NormalDensity(std::numeric_limits<double>::quiet_NaN())));
}

Wide ErfcWide(double x)
{
    Wide r(x);
    mpfr_erfc(r.get(), r.get(), MPFR_RNDN);
    return r;
}

// For x >= 1000, where e^(x^2) leaves MPFR's exponent range:
// sum_n (-1)^n (2n-1)!! / (2 x^2)^n, 40 terms (the first left out is below
// 10^-200 of the sum, and bounds the error: the series alternates).
Wide AsymptoticSum(double x)
{
    Wide sum(0.0), term(1.0), v(x);
    mpfr_sqr(v.get(), v.get(), MPFR_RNDN);
    mpfr_mul_2ui(v.get(), v.get(), 1, MPFR_RNDN);
    for (int n = 0; n < 40; ++n) {
        mpfr_add(sum.get(), sum.get(), term.get(), MPFR_RNDN);
        mpfr_mul_si(term.get(), term.get(), -(2 * n + 1), MPFR_RNDN);
        mpfr_div(term.get(), term.get(), v.get(), MPFR_RNDN);
    }
    return sum;
}

Wide ErfcxWide(double x)
{
    if (x >= 1000) {
        // erfcx(x) = sum / (x sqrt(pi))
        Wide r = AsymptoticSum(x), c;
        mpfr_const_pi(c.get(), MPFR_RNDN);
        mpfr_sqrt(c.get(), c.get(), MPFR_RNDN);
        mpfr_div(r.get(), r.get(), c.get(), MPFR_RNDN);
        mpfr_div_d(r.get(), r.get(), x, MPFR_RNDN);
        return r;
    }
    Wide r(x), s(x);
    mpfr_erfc(r.get(), r.get(), MPFR_RNDN);
    mpfr_sqr(s.get(), s.get(), MPFR_RNDN);
    mpfr_exp(s.get(), s.get(), MPFR_RNDN);
    mpfr_mul(r.get(), r.get(), s.get(), MPFR_RNDN);
    return r;
}

TEST(NormalDistribution, ErfcAndErfcxWithinSevenUlps)
{
    for (const double x : Arguments(-27, 28, 5000)) {
        ASSERT_LE(UlpsFrom(Erfc(x), ErfcWide(x)), 7.0) << "x = " << x;
        if (x > -26.5) {
            ASSERT_LE(UlpsFrom(Erfcx(x), ErfcxWide(x)), 7.0) << "x = " << x;
        }
    }
    // erfcx far out, where its argument's square would overflow.
    for (const double x : {1e3, 1e10, 1e100, 1e200, 1e300, 1.7e308})
        EXPECT_LE(UlpsFrom(Erfcx(x), ErfcxWide(x)), 7.0) << "x = " << x;
    EXPECT_EQ(Erfc(-std::numeric_limits<double>::infinity()), 2.0);
    EXPECT_EQ(Erfc(30), 0.0);
    EXPECT_EQ(Erfcx(-30), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Erfcx(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_TRUE(std::isnan(Erfc(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(Erfcx(std::numeric_limits<double>::quiet_NaN())));
}

// R(x) = e^(x^2/2) Phi(-x) and S(x) = 1/sqrt(2 pi) - x R(x), the pieces the
// pricer uses directly, on their own bounds.
TEST(NormalDistribution, ScaledTailAndSlopeWithinTheirBounds)
{
    std::vector<double> xs = Arguments(0, 60, 5000);
    for (const double x : {100.0, 999.0})
        xs.push_back(x);
    for (const double x : xs) {
        const Wide wx(x);
        Wide square, r, s, c;
        mpfr_sqr(square.get(), wx.get(), MPFR_RNDN);
        mpfr_div_2ui(square.get(), square.get(), 1, MPFR_RNDN);
        mpfr_exp(square.get(), square.get(), MPFR_RNDN);
        Wide minus;
        mpfr_neg(minus.get(), wx.get(), MPFR_RNDN);
        r = NormalCdfWide(minus);
        mpfr_mul(r.get(), r.get(), square.get(), MPFR_RNDN);
        mpfr_const_pi(c.get(), MPFR_RNDN);
        mpfr_mul_2ui(c.get(), c.get(), 1, MPFR_RNDN);
        mpfr_rec_sqrt(c.get(), c.get(), MPFR_RNDN);
        mpfr_mul(s.get(), wx.get(), r.get(), MPFR_RNDN);
        mpfr_sub(s.get(), c.get(), s.get(), MPFR_RNDN);
        ASSERT_LE(UlpsFrom(detail::ScaledTail(x), r), 2.3) << "x = " << x;
        ASSERT_LE(UlpsFrom(detail::ScaledTailSlope(x), s), 3.8) << "x = " << x;
    }
    // Far out, R(x) = erfcx(x / sqrt 2) / 2 from the asymptotic sum.
    for (const double x : {1e4, 1e8, 1e20, 1e100}) {
        // sum_n (-1)^n (2n-1)!! / x^(2n), over x sqrt(2 pi).
        Wide r(0.0), c, v(x), term(1.0);
        mpfr_sqr(v.get(), v.get(), MPFR_RNDN);
        for (int n = 0; n < 40; ++n) {
            mpfr_add(r.get(), r.get(), term.get(), MPFR_RNDN);
            mpfr_mul_si(term.get(), term.get(), -(2 * n + 1), MPFR_RNDN);
            mpfr_div(term.get(), term.get(), v.get(), MPFR_RNDN);
        }
        mpfr_const_pi(c.get(), MPFR_RNDN);
        mpfr_mul_2ui(c.get(), c.get(), 1, MPFR_RNDN);
        mpfr_sqrt(c.get(), c.get(), MPFR_RNDN);
        mpfr_div(r.get(), r.get(), c.get(), MPFR_RNDN);
        mpfr_div_d(r.get(), r.get(), x, MPFR_RNDN);
        EXPECT_LE(UlpsFrom(detail::ScaledTail(x), r), 2.3) << "x = " << x;
    }
}

}  // namespace
}  // namespace tavrix::test
