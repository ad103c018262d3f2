// The fast paths against their stated error bounds, measured with MPFR at
// 256 bits: a wrong step in the proof shows up here as an error above the
// bound long before it shows up as a wrongly rounded result. And the
// per-lane use of ExpFastPath that the batch search relies on.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "pricing/elementary_detail.h"
#include "pricing/elementary_functions.h"
#include "pricing/exp_fast_path.h"

namespace {

class Wide {
public:
    Wide() { mpfr_init2(v, 256); }
    ~Wide() { mpfr_clear(v); }
    Wide(const Wide&) = delete;
    Wide& operator=(const Wide&) = delete;
    mpfr_t v;
};

// |hi + lo - exact| for an exact value held in w.
double ErrorOf(double hi, double lo, Wide& exact)
{
    Wide sum;
    mpfr_set_d(sum.v, hi, MPFR_RNDN);
    mpfr_add_d(sum.v, sum.v, lo, MPFR_RNDN);
    mpfr_sub(sum.v, sum.v, exact.v, MPFR_RNDN);
    return std::fabs(mpfr_get_d(sum.v, MPFR_RNDN));
}

TEST(ExpFastPath, stays_within_its_error_bound)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-708.0, 708.0);
    std::uniform_real_distribution<double> narrow(-0.01, 0.01);
    double worst = 0;
    Wide exact;
    for (int i = 0; i < 200'000; ++i) {
        const double x = i % 2 ? wide(random) : narrow(random);
        const tavrix::detail::ExpParts parts = tavrix::detail::ExpFastPathParts(x);
        // The part before scaling: e^x / 2^m.
        mpfr_set_d(exact.v, x, MPFR_RNDN);
        mpfr_exp(exact.v, exact.v, MPFR_RNDN);
        mpfr_div_2si(exact.v, exact.v, std::ilogb(parts.scale), MPFR_RNDN);
        worst = std::fmax(worst, ErrorOf(parts.high, parts.low, exact));
    }
    EXPECT_LE(worst, tavrix::detail::kExpFastPathError);
    std::printf("largest error seen: 2^%.2f (bound 2^-70)\n", std::log2(worst));
}

TEST(LogFastPath, stays_within_its_error_bound)
{
    std::mt19937_64 random(8);
    double worst = 0;  // relative to |high|
    Wide exact;
    for (int i = 0; i < 210'000; ++i) {
        // Any positive finite double; and, where the bound is relative to a
        // small log x, the interval around 1 that the table leaves
        // unreduced, [1 - 2^-11, 1 + 2^-10): uniformly, and at distances from
        // 1 spread over every binade down to 2^-53.
        double x = std::bit_cast<double>(random() >> 1 | 1);
        if (i % 3 == 1)
            x = 1 - 0x1p-11 + static_cast<double>(random() >> 11) * (0x1.8p-10 * 0x1p-53);
        if (i % 3 == 2) {
            const std::uint64_t bits = random();
            const double distance =
                std::ldexp(1 + static_cast<double>(bits >> 12) * 0x1p-52, -11 - static_cast<int>(bits % 42));
            x = bits & 0x800 ? 1 + distance : 1 - distance / 2;
        }
        if (!std::isfinite(x) || x == 1.0)
            continue;
        const tavrix::detail::LogParts parts = tavrix::detail::LogFastPathParts(x);
        mpfr_set_d(exact.v, x, MPFR_RNDN);
        mpfr_log(exact.v, exact.v, MPFR_RNDN);
        worst = std::fmax(worst, ErrorOf(parts.high, parts.low, exact) / std::fabs(parts.high));
    }
    EXPECT_LE(worst, tavrix::detail::kLogFastPathError);
    std::printf("largest relative error seen: 2^%.2f (bound 2^-70)\n", std::log2(worst));
}

TEST(ExpFastPath, refuses_what_it_cannot_answer)
{
    const double refused[] = {NAN, INFINITY, -INFINITY, 708.0000000000001, -708.0000000000001, 709.5, -720.0, 1e300};
    for (double x : refused) {
        bool accepted = true;
        tavrix::detail::ExpFastPath(x, accepted);
        EXPECT_FALSE(accepted) << x;
    }
}

// Four lanes at a time, as a vectorised caller runs it: every accepted lane
// is Exp's result, and the refused ones are few.
TEST(ExpFastPath, per_lane_results_are_those_of_exp)
{
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> arguments(-800.0, 800.0);
    int refusedInDomain = 0;
    for (int block = 0; block < 50'000; ++block) {
        double x[4], y[4];
        bool accepted[4];
        for (double& lane : x)
            lane = arguments(random);
        for (int lane = 0; lane < 4; ++lane)
            y[lane] = tavrix::detail::ExpFastPath(x[lane], accepted[lane]);
        for (int lane = 0; lane < 4; ++lane) {
            const bool inDomain = std::fabs(x[lane]) <= 708.0;
            EXPECT_TRUE(accepted[lane] ? inDomain : true);
            if (accepted[lane])
                EXPECT_EQ(std::bit_cast<std::uint64_t>(tavrix::Exp(x[lane])), std::bit_cast<std::uint64_t>(y[lane]))
                    << std::hexfloat << x[lane];
            else if (inDomain)
                ++refusedInDomain;
        }
    }
    EXPECT_LT(refusedInDomain, 50);  // of about 177,000 in the domain; one in 67,000 expected
}

}  // namespace
