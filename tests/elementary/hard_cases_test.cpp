// Arguments whose results lie very close to a rounding boundary, and their
// neighbours: where a wrong error bound or rounding test would show first.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "pricing/elementary_functions.h"
#include "tests/support/mpfr_reference.h"
#include "tests/support/same_bits.h"

namespace {

using tavrix::test::SameBits;

constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<double> Around(double x, int count)
{
    std::vector<double> out{x};
    double up = x, down = x;
    for (int i = 0; i < count; ++i) {
        out.push_back(up = std::nextafter(up, kInf));
        out.push_back(down = std::nextafter(down, -kInf));
    }
    return out;
}

// Published hard cases (Lefevre and Muller's searches for the worst cases of
// binary64 exp and log), with what follows the rounding bit of the result.
struct HardCase {
    double x;
    const char* bits;  // the rounding bit, then the run
    double expected;   // the correctly rounded result
};

TEST(Exp, rounds_known_hard_cases_and_their_neighbours_correctly)
{
    const HardCase cases[] = {
        {0x1.9e9cbbfd6080bp-31, "1 0^57", 0x1.000000033d398p+0},  // 7.5417527749959590085206221e-10
        {-0x1.e8bdbfcd9144ep+3, "0 0^54", 0x1.f3e558cf4de54p-23},
        {-0x1.71e0b869b5e79p+2, "0 1^52", 0x1.951c6dc5d24e2p-9},
        {-0x1.02393d5976769p+1, "1 0^53", 0x1.1064b2c103ddbp-3},
    };
    tavrix::test::MpfrReference reference;
    for (const HardCase& c : cases) {
        EXPECT_TRUE(SameBits(c.expected, tavrix::Exp(c.x))) << std::hexfloat << c.x << " (" << c.bits << ")";
        for (double x : Around(c.x, 256))
            EXPECT_TRUE(SameBits(reference.Exp(x), tavrix::Exp(x))) << std::hexfloat << x;
    }
}

TEST(Log, rounds_known_hard_cases_and_their_neighbours_correctly)
{
    const HardCase cases[] = {
        {0x1.ac50b409c8aeep+8, "1 1^60", 0x1.83d4bcdebb3f4p+2},  // 3767500756895095 / 2^43
        {0x1.ea71d85cee020p-509, "1 1^60", -0x1.60296a66b4300p+8},
        // Found by searches of our own, among 840 million arguments and
        // among 3 billion quotients of two prices: where the fast path's
        // approximation lies on the wrong side of the midpoint, so that only
        // its rounding test stands between it and a wrong result (the
        // first for an earlier fast path, the second for today's).
        {0x1.07f1480a9becap-1, "a fast path alone rounds it up", -0x1.533f6ec279609p-1},
        {0x1.00398d7e0a0c5p+0, "the fast path alone rounds it up", 0x1.cc3836cf83547p-11},
    };
    tavrix::test::MpfrReference reference;
    for (const HardCase& c : cases) {
        EXPECT_TRUE(SameBits(c.expected, tavrix::Log(c.x))) << std::hexfloat << c.x << " (" << c.bits << ")";
        for (double x : Around(c.x, 256))
            EXPECT_TRUE(SameBits(reference.Log(x), tavrix::Log(x))) << std::hexfloat << x;
    }
}

// For x = (2i + 1) 2^-53, 1 + x is the midpoint between two doubles and e^x
// lies above it by only x^2/2 (relative 2^-100 and less): it must round up.
// Below 1 the same holds for x = -(2i + 1) 2^-54.
TEST(Exp, rounds_up_just_above_a_midpoint_next_to_one)
{
    for (int i = 1; i < 2000; ++i) {
        const double above = (2 * i + 1) * 0x1p-53;
        EXPECT_TRUE(SameBits(1 + (2 * i + 2) * 0x1p-53, tavrix::Exp(above))) << std::hexfloat << above;
        const double below = -(2 * i + 1) * 0x1p-54;
        EXPECT_TRUE(SameBits(1 - 2 * i * 0x1p-54, tavrix::Exp(below))) << std::hexfloat << below;
    }
}

}  // namespace
