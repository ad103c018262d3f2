#pragma once

// Arguments for the sweeps against MPFR, shared by the bounded sweep in the
// test suite and the long one (elementary_sweep): uniform over the bit
// patterns, and uniform over the ranges the pricer uses.

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "pricing/elementary_functions.h"
#include "tests/support/mpfr_reference.h"
#include "tests/support/same_bits.h"

namespace tavrix::test {

enum class Function { Exp, Log };

struct SweepRange {
    const char* name;
    Function function;
    // The argument for one draw of 64 random bits.
    double (*argument)(std::uint64_t bits);
    // Arguments tried per unit of the sweep's size: MPFR takes several times
    // longer for log next to 1, so that range gets fewer.
    double share = 1.0;
};

// A double in [0, 1) from the top 53 bits.
inline double Unit(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1p-53; }

inline const SweepRange kSweepRanges[] = {
    // Every bit pattern, NaNs and infinities included.
    {"exp_of_any_bit_pattern", Function::Exp, [](std::uint64_t b) { return std::bit_cast<double>(b); }},
    {"log_of_any_bit_pattern", Function::Log, [](std::uint64_t b) { return std::bit_cast<double>(b); }},
    // The arguments of the pricer: e^(-x^2/2) for x in [0, 40] (the normal
    // density), e^(r T) for r T in [-0.5, 0.5] (the discount factor), and
    // log(S/K) for S/K in [1e-6, 1e6], the quotient of two prices from 1e-3
    // to 1e3 (a quotient, as the pricer computes it: e^u of a double u would
    // have its logarithm next to u, far from any rounding boundary).
    {"exp_of_the_normal_density", Function::Exp,
     [](std::uint64_t b) {
         const double x = 40 * Unit(b);
         return -0.5 * x * x;
     }},
    {"exp_of_the_discount_factor", Function::Exp, [](std::uint64_t b) { return Unit(b) - 0.5; }},
    {"log_of_the_moneyness", Function::Log,
     [](std::uint64_t b) {
         const double spot = std::exp2(20 * Unit(b) - 10);
         const double strike = std::exp2(20 * Unit(b << 32 | b >> 32) - 10);
         return spot / strike;
     }},
    // Arguments within a few thousand units in the last place of 1.
    {"log_near_one", Function::Log,
     [](std::uint64_t b) { return 1.0 + static_cast<double>(static_cast<std::int64_t>(b >> 52) - 2048) * 0x1p-52; },
     0.25},
};

struct SweepResult {
    std::uint64_t count = 0;
    std::uint64_t mismatches = 0;
    std::string firstMismatch;
};

// Compares the function with MPFR on count arguments of the range, drawn
// from a generator seeded with seed.
inline SweepResult Sweep(const SweepRange& range, std::uint64_t seed, std::uint64_t count)
{
    MpfrReference reference;
    std::mt19937_64 random(seed);
    SweepResult result;
    for (std::uint64_t i = 0; i < count; ++i) {
        const double x = range.argument(random());
        const bool exp = range.function == Function::Exp;
        const double got = exp ? tavrix::Exp(x) : tavrix::Log(x);
        const double want = exp ? reference.Exp(x) : reference.Log(x);
        ++result.count;
        if (!SameBitsOrBothNaN(got, want)) {
            if (result.mismatches++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text, "%s(%a) = %a, MPFR %a", exp ? "Exp" : "Log", x, got, want);
                result.firstMismatch = text;
            }
        }
    }
    return result;
}

}  // namespace tavrix::test
