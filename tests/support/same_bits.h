#pragma once

// Comparisons of doubles to the bit, for tests and the programs beside them:
// numbers are checked exactly, never within a tolerance.

#include <bit>
#include <cmath>
#include <cstdint>

namespace tavrix::test {

inline bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Which NaN an operation passes on (sign, payload, which of two NaN operands)
// is no compiler's or platform's promise: a NaN matches any NaN, and every
// other double only itself, to the bit (so +0 and -0 differ).
inline bool SameBitsOrBothNaN(double a, double b) { return SameBits(a, b) || (std::isnan(a) && std::isnan(b)); }

}  // namespace tavrix::test
