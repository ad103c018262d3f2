// Special values, the edges of the ranges and their neighbours, each against
// MPFR and, where the answer is short, against the value written out.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "pricing/elementary_functions.h"
#include "tests/support/expect_same_double.h"
#include "tests/support/mpfr_reference.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

struct Case {
    double x;
    double expected;
};

TEST(Exp, special_values_follow_ieee)
{
    const Case cases[] = {
        {0.0, 1.0},        {-0.0, 1.0},    {kInf, kInf},         {-kInf, 0.0},
        {kNaN, kNaN},      {-kNaN, kNaN},  {kMax, kInf},         {-kMax, 0.0},
        {1000.0, kInf},    {-1000.0, 0.0}, {kMinSubnormal, 1.0}, {-kMinSubnormal, 1.0},
        {kMinNormal, 1.0}, {0x1p-54, 1.0}, {-0x1p-54, 1.0},      {1.0, 0x1.5bf0a8b145769p+1},
    };
    for (const Case& c : cases)
        EXPECT_SAME_DOUBLE(c.expected, tavrix::Exp(c.x)) << "Exp(" << std::hexfloat << c.x << ")";
    // +0, not -0, below the subnormals.
    EXPECT_FALSE(std::signbit(tavrix::Exp(-kInf)));
    EXPECT_FALSE(std::signbit(tavrix::Exp(-1000.0)));
}

TEST(Log, special_values_follow_ieee)
{
    const Case cases[] = {
        {0.0, -kInf},  {-0.0, -kInf}, {kInf, kInf},
        {-kInf, kNaN}, {-1.0, kNaN},  {-kMinSubnormal, kNaN},
        {kNaN, kNaN},  {1.0, 0.0},    {2.0, 0x1.62e42fefa39efp-1},
    };
    for (const Case& c : cases)
        EXPECT_SAME_DOUBLE(c.expected, tavrix::Log(c.x)) << "Log(" << std::hexfloat << c.x << ")";
    EXPECT_FALSE(std::signbit(tavrix::Log(1.0)));
}

// x and its neighbours, count units in the last place each way.
std::vector<double> Around(double x, int count)
{
    std::vector<double> out{x};
    double up = x, down = x;
    for (int i = 0; i < count; ++i) {
        up = std::nextafter(up, kInf);
        down = std::nextafter(down, -kInf);
        out.push_back(up);
        out.push_back(down);
    }
    return out;
}

TEST(Exp, matches_mpfr_around_the_overflow_and_underflow_thresholds)
{
    tavrix::test::MpfrReference reference;
    const double edges[] = {
        0x1.62e42fefa39efp+9,   // largest x with a finite e^x
        -0x1.6232bdd7abcd2p+9,  // e^x = 2^-1022 (the least normal)
        -0x1.74385446d71c3p+9,  // e^x = 2^-1074 (the least subnormal)
        -0x1.74910d52d3051p+9,  // e^x = 2^-1075: the last x not rounding to 0
        708.0,
        -708.0,  // the fast path's domain
        -745.0,
        -740.0,
        -730.0,
        -720.0,
        -710.0,
        709.0,
        709.7,
    };
    for (double edge : edges)
        for (double x : Around(edge, 64))
            EXPECT_SAME_DOUBLE(reference.Exp(x), tavrix::Exp(x)) << "Exp(" << std::hexfloat << x << ")";
    EXPECT_TRUE(std::isfinite(tavrix::Exp(0x1.62e42fefa39efp+9)));
    EXPECT_EQ(kInf, tavrix::Exp(std::nextafter(0x1.62e42fefa39efp+9, kInf)));
    EXPECT_EQ(kMinSubnormal, tavrix::Exp(-0x1.74910d52d3051p+9));
    EXPECT_EQ(0.0, tavrix::Exp(std::nextafter(-0x1.74910d52d3051p+9, -kInf)));
}

TEST(Exp, matches_mpfr_near_zero)
{
    tavrix::test::MpfrReference reference;
    for (int e = -60; e <= 0; ++e)
        for (double sign : {1.0, -1.0})
            for (double x : Around(sign * std::ldexp(1.0, e), 8))
                EXPECT_SAME_DOUBLE(reference.Exp(x), tavrix::Exp(x)) << "Exp(" << std::hexfloat << x << ")";
}

TEST(Log, matches_mpfr_on_subnormals_extremes_and_powers_of_two)
{
    tavrix::test::MpfrReference reference;
    std::vector<double> xs;
    for (double x : {kMinSubnormal, 3 * kMinSubnormal, kMinNormal / 3, kMinNormal, kMax})
        for (double y : Around(x, 8))
            xs.push_back(y);
    for (int e = -1074; e <= 1023; ++e)
        xs.push_back(std::ldexp(1.0, e));
    for (double x : xs)
        EXPECT_SAME_DOUBLE(reference.Log(x), tavrix::Log(x)) << "Log(" << std::hexfloat << x << ")";
}

TEST(Log, matches_mpfr_within_a_thousand_units_of_one)
{
    tavrix::test::MpfrReference reference;
    for (double x : Around(1.0, 1000))
        EXPECT_SAME_DOUBLE(reference.Log(x), tavrix::Log(x)) << "Log(" << std::hexfloat << x << ")";
    // The first neighbours, written out: log(1 + 2^-52) and log(1 - 2^-53).
    EXPECT_SAME_DOUBLE(0x1.fffffffffffffp-53, tavrix::Log(1 + 0x1p-52));
    EXPECT_SAME_DOUBLE(-0x1.0000000000000p-53, tavrix::Log(1 - 0x1p-53));
}

}  // namespace
