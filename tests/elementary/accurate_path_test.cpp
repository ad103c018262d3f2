// The accurate paths alone, against MPFR: they are taken for few arguments
// in use, so the sweeps exercise them only a little.

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "pricing/elementary_detail.h"
#include "tests/support/mpfr_reference.h"
#include "tests/support/same_bits.h"

namespace {

using tavrix::test::SameBits;

TEST(ExpAccurate, rounds_correctly_over_its_whole_domain)
{
    tavrix::test::MpfrReference reference;
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> anywhere(-746.0, 710.0);
    std::uniform_real_distribution<double> exponents(-54.0, 0.0);
    for (int i = 0; i < 20'000 / TAVRIX_SWEEP_DIVISOR; ++i) {
        // The range runs past both ends of the finite results: e^x overflows above about 709.78
        // and rounds to zero below about -745.13.
        double x = anywhere(random);
        // Uniform exponents give each binade of small |x| an equal share, which the wide draw
        // almost never reaches; i = 1 gives a negative x, i = 5 a positive one.
        if (i % 4 == 1)
            x = std::exp2(exponents(random)) * (i % 8 == 1 ? -1 : 1);  // small |x|, down to 2^-54
        // |x| is at most 746, so this maps the draw into [-745.4, -708.4].
        if (i % 4 == 2)
            x = -708.4 - 37 * std::fabs(x) / 746;  // subnormal results
        const double want = reference.Exp(x);
        const double got = tavrix::detail::ExpAccurate(x);
        EXPECT_TRUE(SameBits(want, got)) << std::hexfloat << "x " << x << " got " << got << " MPFR " << want;
    }
}

TEST(LogAccurate, rounds_correctly_over_its_whole_domain)
{
    tavrix::test::MpfrReference reference;
    std::mt19937_64 random(12);
    for (int i = 0; i < 20'000 / TAVRIX_SWEEP_DIVISOR; ++i) {
        // The shift clears the sign bit; uniform bit patterns spread x over all exponents,
        // subnormals included.
        double x = std::bit_cast<double>(random() >> 1);  // positive, NaNs and infinity aside
        // The 20-bit draw less 2^19 counts steps of 2^-52, so x stays within 2^-33 of 1, where log
        // x is tiny.
        if (i % 3 == 1)
            x = 1.0 + static_cast<double>(static_cast<std::int64_t>(random() >> 44) - (1 << 19)) * 0x1p-52;
        if (!std::isfinite(x) || x == 0.0 || x == 1.0)
            continue;
        const double want = reference.Log(x);
        const double got = tavrix::detail::LogAccurate(x);
        EXPECT_TRUE(SameBits(want, got)) << std::hexfloat << "x " << x << " got " << got << " MPFR " << want;
    }
}

}  // namespace
