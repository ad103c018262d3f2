#pragma once

// The polynomial pieces of normal_tables.h as their users evaluate them:
// which piece an argument falls on and its offset from the piece's centre,
// and Horner's rule on one piece or on several side by side. One place for
// the tables' layout, which the scaled tails, the exact pricer's rules, the
// greeks and the inverse's estimate all read.
//
// Code that includes this header must be compiled like pricing/, without
// fused multiply-add contraction and without -ffast-math.

#include "pricing/normal_tables.h"

namespace tavrix::detail {

// The piece x in [0, kNormalReach) falls on, and x - (k + 1/2)/4: exact but
// on the first piece (normal_distribution.h).
struct PieceOffset {
    int k;
    double w;
};
inline PieceOffset PieceOf(double x)
{
    const int k = static_cast<int>(x * kNormalPiecesPerUnit);
    return {k, x - (k + 0.5) / kNormalPiecesPerUnit};
}

// A piece's polynomial at w, by Horner's rule.
inline double PieceValue(const double* coefficients, double w)
{
    double sum = coefficients[kNormalDegree];
    for (int i = kNormalDegree - 1; i >= 0; --i)
        sum = sum * w + coefficients[i];
    return sum;
}

// PieceValue(pieces[i], w[i]) for n pieces side by side, the same operations
// one at a time, so the same doubles; unrolled, so that the sums stay in
// registers rather than make a round trip through memory at every step.
template <int n>
[[gnu::always_inline]] inline void PieceValues(const double* const (&pieces)[n], const double (&w)[n], double (&sum)[n])
{
    for (int i = 0; i < n; ++i)
        sum[i] = pieces[i][kNormalDegree];
#pragma GCC unroll 16
    for (int j = kNormalDegree - 1; j >= 0; --j)
#pragma GCC unroll 16
        for (int i = 0; i < n; ++i)
            sum[i] = sum[i] * w[i] + pieces[i][j];
}

}  // namespace tavrix::detail
