// The shortest text and the two-decimal text against the standard library
// on random bit patterns: every double is equally likely to be drawn by its
// bits, and a second draw keeps to the magnitudes of volatilities in
// percent. Prints the counts; exits with 1 when any text differs.
//
// usage: shortest_sweep [COUNT [SEED]]
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

#include "core/shortest_text.h"

namespace {

// Checks two spellings of one value, the shortest text and Python's. Texts are compared as views
// up to the returned end pointers, because to_chars writes no terminator.
bool SameShortest(double v)
{
    char want[64];
    char got[tavrix::kShortestTextSize];
    const char* wantEnd = std::to_chars(want, want + sizeof want, v).ptr;
    const char* gotEnd = tavrix::WriteShortest(got, v);
    if (std::string_view(want, wantEnd - want) != std::string_view(got, gotEnd - got))
        return false;
    // Python's spelling, from the same digits.
    char python[400];
    // The magnitude picks the notation, so both signs switch at the same limits.
    const double m = std::fabs(v);
    char* end = python;
    // Python writes "nan" without a sign, so the sign is dropped before the library formats it.
    if (std::isnan(v)) {
        end = std::to_chars(python, python + sizeof python, std::fabs(v)).ptr;
    } else if (std::isinf(v) || m >= 1e16 || (m < 1e-4 && m != 0)) {
        // Infinity goes this way too, which keeps it clear of the ".0" added below. Zero is left
        // out of the small values and becomes "0.0".
        end = std::to_chars(python, python + sizeof python, v, std::chars_format::scientific).ptr;
    } else {
        end = std::to_chars(python, python + sizeof python, v, std::chars_format::fixed).ptr;
        // Python marks a whole float with a fraction: 5 comes out as "5" here and must read "5.0".
        if (std::string_view(python, end - python).find('.') == std::string_view::npos) {
            *end++ = '.';
            *end++ = '0';
        }
    }
    gotEnd = tavrix::WritePythonFloat(got, v);
    return std::string_view(python, end - python) == std::string_view(got, gotEnd - got);
}

bool SameFixedTwo(double v)
{
    // Room for the largest double: a sign, 309 digits, the point and two decimals make 313
    // characters.
    char want[400];
    char got[tavrix::kFixedTwoSize];
    // A null result means the value was declined, which counts as right only for NaN, infinities
    // and magnitudes from 2^52 on, where doubles have no fraction.
    const char* gotEnd = tavrix::WriteFixedTwo(got, v);
    if (gotEnd == nullptr)
        return !(std::isfinite(v) && std::fabs(v) < 4503599627370496.0);
    const char* wantEnd = std::to_chars(want, want + sizeof want, v, std::chars_format::fixed, 2).ptr;
    return std::string_view(want, wantEnd - want) == std::string_view(got, gotEnd - got);
}

}  // namespace

int main(int argc, char** argv)
{
    const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000ULL;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1ULL;
    // The engine's sequence is fixed by the C++ standard, so a seed repeats the same bit patterns;
    // how the distribution turns it into percentages may vary between standard libraries.
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> percent(0.0, 1000.0);
    unsigned long long shortestDiffers = 0;
    unsigned long long fixedDiffers = 0;
    unsigned long long undecided = 0;
    for (unsigned long long i = 0; i < count; ++i) {
        const double v = std::bit_cast<double>(random());
        const double p = percent(random);
        for (double x : {v, p}) {
            if (!SameShortest(x)) {
                // Every difference is counted but only the first ten are printed, in hex so that
                // the exact double can be recovered.
                if (shortestDiffers++ < 10)
                    std::printf("shortest differs: %a\n", x);
            }
            if (!SameFixedTwo(x)) {
                if (fixedDiffers++ < 10)
                    std::printf("two decimals differ: %a\n", x);
            }
            // Zero and negative values get no result from the search by design, so they are
            // excluded or made positive to keep them out of this count.
            if (std::isfinite(x) && x != 0 && !tavrix::FindShortestDecimal(std::fabs(x)))
                ++undecided;
        }
    }
    std::printf("%llu random bit patterns and %llu values in [0, 1000), seed %llu\n", count, count, seed);
    std::printf("shortest text differs: %llu\ntwo-decimal text differs: %llu\n", shortestDiffers, fixedDiffers);
    std::printf("left to the standard library (product undecided): %llu\n", undecided);
    // Undecided values are only reported and do not affect the exit code.
    return shortestDiffers == 0 && fixedDiffers == 0 ? 0 : 1;
}
