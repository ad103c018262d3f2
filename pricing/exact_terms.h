#pragma once

// The exact Black-Scholes-Merton value in normalised form, the piece the
// exact prices, greeks and implied volatilities share.
//
// With the forward F = S e^((r-q)T), the log-moneyness x = ln(F/K) and the
// total volatility s = sigma sqrt(T), the undiscounted call is
// sqrt(F K) b(x, s), with
//   b(x, s) = e^(x/2) Phi(x/s + s/2) - e^(-x/2) Phi(x/s - s/2),
// and the discounted price is K e^(x/2 - rT) b. The put is b(-x, s), and
// b(x, s) = b(-x, s) + 2 sinh(x/2) (parity), so only the out-of-the-money
// value, x <= 0, needs care: the time value of an option in the money is
// the value of the opposite one out of the money.
//
// For x <= 0, with h = x/s <= 0, t = s/2, a = -h, a1 = a - t, a2 = a + t
// and the scaled tail R(y) = e^(y^2/2) Phi(-y) (normal_distribution.h),
// e^(x/2) Phi(h + t) = e^(-E) R(a1) and e^(-x/2) Phi(h - t) = e^(-E) R(a2),
// E = (h^2 + t^2)/2 (as h t = x/2). So
//   b = e^(-E) (R(a1) - R(a2)) = e^(-E) integral_{a1}^{a2} S(y) dy,
// S = -R' > 0, and the complement of b to its limit e^(x/2) at infinite
// volatility is e^(x/2) - b = e^(-E) (R(-a1) + R(a2)) where a1 < 0.
// Three ways to evaluate it, by where each keeps its relative accuracy
// (u = 2^-53; the bounds are first-order and crude, the tests measure the
// errors against MPFR and hold b to them):
//  - t < max(1/2, a/4): the difference of R cancels (by a factor up to
//    a/(2t), or 0.63/t near a = 0), so b = e^(-E) t sum_i w_i S(a + t u_i),
//    a Gauss-Legendre rule (nodes u_i, weights w_i) on the integral: 10
//    nodes, or 8, 6, 5, 4 and 3 where t is below 1/2, 1/4, 1/8, 1/32 and
//    1/128 of max(1/2, a/4), its error falling like t^(2N). Every term is
//    positive. The rules' errors, measured by the generator of the tables
//    at 60 digits over their regions with the rounded nodes and weights,
//    are below 0.51 u (the 4-node rule; the others 0.38 u); S is within
//    3.8 u, and its argument, off by at most u (a + t), moves it by at most
//    2 u more (|S'(y)| (a + t) / S(y) < 2 in the region); the products and
//    the pairwise sum of at most ten (four additions deep) add 4.5 u: b
//    within 14 u with e^(-E) (2.5 u, below);
//  - otherwise, where a1 >= -1/2: R(a1) - R(a2) directly, R(a1) = e^(a1^2/2)
//    - R(-a1) for a1 < 0 (within 7.2 u there, 3.3 u elsewhere with the
//    rounding of a1), which cancels by R(a1) / (R(a1) - R(a2)) <= 2.5
//    (t >= a/4, t >= 1/2; (a + t)/(2t) for large a, 2.1 at a1 = 0, a2 = 1):
//    b within 22 u;
//  - otherwise (a1 < -1/2): b = e^(x/2) - e^(-E)(R(-a1) + R(a2)), where the
//    subtracted part (within 6.3 u) is at most 0.62 e^(x/2), Phi(-1/2) +
//    e^(-1/8) R(1/2), so the subtraction magnifies it by at most 1.6:
//    b within 15 u.
// E = (h^2 + t^2)/2 is summed as a double-double from exact squares (h
// itself as a double-double quotient), so that e^(-E), some 2.5 u, does not
// magnify the rounding of h by h^2, as e^(-h*h/2) in doubles would.
//
// Code that includes this header must be compiled like pricing/, without
// fused multiply-add contraction and without -ffast-math.

#include <cmath>
#include <limits>

#include "pricing/elementary_detail.h"
#include "pricing/elementary_functions.h"
#include "pricing/implied_volatility.h"
#include "pricing/normal_distribution.h"
#include "pricing/normal_pieces.h"
#include "pricing/normal_tables.h"
#include "pricing/unguarded.h"

namespace tavrix::detail {

// Unevaluated sums high + low, |low| <= ulp(high) / 2 after Normalised.
struct DoubleDouble {
    double high;
    double low;
};

// a + b = s + e exactly (Knuth).
inline DoubleDouble TwoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

inline DoubleDouble Normalised(double high, double low)
{
    const double s = high + low;
    return {s, low - (s - high)};
}

// a b = p + e exactly (Dekker, with Veltkamp's split), for |a|, |b| below
// 2^996 and a product whose error is not below the subnormals.
inline DoubleDouble TwoProduct(double a, double b)
{
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double ca = kSplit * a, cb = kSplit * b;
    const double ah = ca - (ca - a), al = a - ah;
    const double bh = cb - (cb - b), bl = b - bh;
    const double p = a * b;
    const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

inline DoubleDouble Add(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble s = TwoSum(a.high, b.high);
    return Normalised(s.high, s.low + (a.low + b.low));
}

inline DoubleDouble Multiply(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble p = TwoProduct(a.high, b.high);
    return Normalised(p.high, p.low + (a.high * b.low + a.low * b.high));
}

// n / d for a double d: the quotient, and the exact remainder over d.
inline DoubleDouble Divide(DoubleDouble n, double d)
{
    const double q = n.high / d;
    const DoubleDouble p = TwoProduct(q, d);
    const double remainder = ((n.high - p.high) - p.low) + n.low;
    return Normalised(q, remainder / d);
}

// x / y for doubles, as a double-double: q + (x - q y) / y.

// e^(v.high + v.low) = e^high (1 + low): within 1.5 u for |low| < 2^-40.
inline double ExpOf(DoubleDouble v) { return ExpUnguarded(v.high) * (1 + v.low); }

// sqrt(v) for v.high >= 0: the rounded root r and (v - r^2) / (2r), r^2
// exact; within some 2^-100 of the root, relative.
inline DoubleDouble SquareRoot(DoubleDouble v)
{
    const double r = std::sqrt(v.high);
    if (!(r > 0) || !(r < std::numeric_limits<double>::infinity()))
        return {r, 0.0};
    const DoubleDouble square = TwoProduct(r, r);
    return Normalised(r, (((v.high - square.high) - square.low) + v.low) / (2 * r));
}

// 1/365 and 1/100 as double-doubles, within 2^-110 of themselves.
inline constexpr DoubleDouble kInverseDaysInYear{0x1.6719f3601671ap-9, -0x1.93fd31cc193fdp-66};
inline constexpr DoubleDouble kInverseHundred{0x1.47ae147ae147bp-7, -0x1.eb851eb851eb8p-63};

// v / d as v times c = 1/d, a double-double constant: v c.high exactly, plus
// v c.low, within some 2^-104 of v / d, relative. Its high part is v / d
// correctly rounded, as a division gives it, for d = 365 or 100: v / d is
// at least some 2^-63 of itself from any point halfway between two doubles
// (v has 53 bits, d's odd factor 73 or 25 at most 7), far more than the
// error. No division, which costs most in the terms. For |v| below 2^996,
// as TwoProduct needs.
inline DoubleDouble TimesInverse(double v, DoubleDouble c)
{
    const DoubleDouble p = TwoProduct(v, c.high);
    return Normalised(p.high, p.low + v * c.low);
}

// An option's volatility-free terms for the exact method.
struct ExactTerms {
    DoubleDouble x;  // ln(F/K) = ln(S/K) + (r - q) T
    double scale;    // K e^(x/2 - rT): the discounted price over b
    double t;        // T = days / 365, rounded
    DoubleDouble sqrtT;
    double r;  // the rate as a fraction
    double q;  // the dividend yield as a fraction
    double spot;
    double strike;
    bool put;
};

// The terms of option: ln(S/K) from Log's fast path before its rounding
// (within 2^-70 of the logarithm, relative) of the rounded quotient, with
// the quotient's own rounding added back as (S - qK)/S; T, r and q as
// double-double quotients of the inputs (TimesInverse), so that (r - q) T and x/2 - rT are
// within some 2^-100 of their magnitudes. Inputs: spot and strike positive
// and finite; other values give NaNs or infinities, as the pricer's do.
inline ExactTerms ExactTermsOf(const ImpliedVolatilityRequest& option)
{
    const double S = option.spot, K = option.strike;
    const DoubleDouble T = TimesInverse(option.days, kInverseDaysInYear);
    const DoubleDouble r = TimesInverse(option.ratePercent, kInverseHundred);
    const DoubleDouble q = TimesInverse(option.dividendPercent, kInverseHundred);
    DoubleDouble logRatio;
    const double ratio = S / K;
    if (ratio > 0 && ratio < std::numeric_limits<double>::infinity()) {
        const LogParts parts = LogFastPathParts(ratio);
        const DoubleDouble product = TwoProduct(ratio, K);
        const double remainder = (S - product.high) - product.low;  // S - ratio K
        logRatio = Normalised(parts.high, parts.low + remainder / S);
    } else {
        logRatio = {LogUnguarded(ratio), 0.0};
    }
    const DoubleDouble carry = Multiply(Add(r, {-q.high, -q.low}), T);
    const DoubleDouble x = Add(logRatio, carry);
    const DoubleDouble rT = Multiply(r, T);
    const double scale = K * ExpOf(Add({x.high / 2, x.low / 2}, {-rT.high, -rT.low}));
    return {x, scale, T.high, SquareRoot(T), r.high, q.high, S, K, option.put};
}

// The normalised value b(-|x|, s) of the option out of the money, its
// complement to e^(-|x|/2), and e^(-E), the normalised vega times
// sqrt(2 pi).
struct NormalisedValue {
    double value;
    double complement;
    double density;
};

// The piece of S's tables that y in [-1/2, kNormalReach) falls on, and y's
// offset from its centre: exact but on the two pieces next to 0, where its
// rounding (at most 2^-57) moves S by less than 0.05 u. 4y is exact; the
// sum with 2 rounds only where |4y| is tiny beside it, and then at most
// onto the neighbouring piece, whose polynomial holds just past its ends.
struct SlopePiece {
    const double* coefficients;
    double w;
};
inline SlopePiece SlopePieceOf(double y)
{
    const int k = static_cast<int>(y * kNormalPiecesPerUnit + kSlopePiecesBelowZero) - kSlopePiecesBelowZero;
    const double* coefficients = k >= 0 ? kScaledTailIntegral[k] : kScaledTailSlopeBelowZero[k + kSlopePiecesBelowZero];
    return {coefficients, y - (k + 0.5) / kNormalPiecesPerUnit};
}

// S(y) = -R'(y) for y >= -1/2 (the rule's nodes reach a - t >= -1/2 only
// where a < t < 1/2): the tables' pieces, which reach below 0 for S alone
// (within 2.1 u there), then the asymptotic series beyond kNormalReach. Below
// -1/2, never reached by the rules, S(y) = 1/sqrt(2 pi) - y R(y) with R(y) =
// e^(y^2/2) - R(-y), all three terms positive.
inline double SlopeAt(double y)
{
    if (y >= -0.5 && y < kNormalReach) {
        const SlopePiece piece = SlopePieceOf(y);
        return PieceValue(piece.coefficients, piece.w);
    }
    if (y >= 0)
        return ScaledTailSlope(y);
    constexpr double kInverseSqrtTwoPi = 0x1.9884533d43651p-2;
    const double a = -y;
    const ExactSquare square = SquareOf(a);
    return (kInverseSqrtTwoPi + a * ExpOf({square.high / 2, square.low / 2})) - a * ScaledTail(a);
}

// R(y) for y >= -1/2: e^(y^2/2) - R(-y) below 0, at least 1/2.
inline double ScaledTailFrom(double y)
{
    if (y >= 0)
        return ScaledTail(y);
    const ExactSquare square = SquareOf(y);
    return ExpOf({square.high / 2, square.low / 2}) - ScaledTail(-y);
}

// b(x, s) for x <= 0 and s >= 0, both double-doubles: the price is so
// sensitive to s out of the money (by a^2, relative) that a volatility
// given in doubles must reach it unrounded.
// Every field is multiplied by factor (the pricer's scale, 1 for the
// normalised values) before the last rounding, so that a value in the
// subnormals rounds there only once.
// The sum of terms[Begin..End), pairwise: no term passes through more than
// four additions for the rules' ten nodes at most.
template <int Begin, int End, int N>
inline double PairwiseSum(const double (&terms)[N])
{
    if constexpr (End - Begin == 1) {
        return terms[Begin];
    } else {
        constexpr int middle = Begin + (End - Begin) / 2;
        return PairwiseSum<Begin, middle>(terms) + PairwiseSum<middle, End>(terms);
    }
}

// sum_i w_i S(a + t u_i) for the rule of N nodes u_i and weights w_i (a and
// t as double-doubles).
template <int N>
inline double RuleOf(const double (&nodes)[N], const double (&weights)[N], double a, double aLow, double t, double tLow)
{
    double terms[N];
    double y[N];
    for (int i = 0; i < N; ++i)
        // a + t u_i: the product rounds once, the sum once.
        y[i] = (a + t * nodes[i]) + (aLow + tLow * nodes[i]);
    // Where all the nodes are on the polynomial pieces, their Horner sums
    // run in lockstep: the same operations as SlopeAt's, one node at a
    // time, so the same doubles.
    bool onPieces = true;
    for (int i = 0; i < N; ++i)
        onPieces &= y[i] >= -0.5 && y[i] < kNormalReach;
    if (onPieces) {
        const double* pieces[N];
        double w[N], sum[N];
        for (int i = 0; i < N; ++i) {
            const SlopePiece piece = SlopePieceOf(y[i]);
            pieces[i] = piece.coefficients;
            w[i] = piece.w;
        }
        PieceValues(pieces, w, sum);
        for (int i = 0; i < N; ++i)
            terms[i] = weights[i] * sum[i];
    } else {
        for (int i = 0; i < N; ++i)
            terms[i] = weights[i] * SlopeAt(y[i]);
    }
    return PairwiseSum<0, N>(terms);
}

// e^(-(high + low)) times each of two factors, each to the bit what
// ExpOfMinusTimes gives for it, with one exponential.
struct TwoScaled {
    double first;
    double second;
};
inline TwoScaled ExpOfMinusTimesBoth(double high, double low, double first, double second)
{
    const double scaledFirst = first - first * low, scaledSecond = second - second * low;
    if (high < 700) {
        const double e = ExpUnguarded(-high);
        return {e * scaledFirst, e * scaledSecond};
    }
    const double half = ExpUnguarded(-(high / 2));
    return {(half * scaledFirst) * half, (half * scaledSecond) * half};
}

// The limit at infinite volatility, times factor: what every field of the
// normalised value is measured against.
inline double OutsideLimit(DoubleDouble x, double factor = 1.0) { return factor * ExpOf({x.high / 2, x.low / 2}); }

// The same with the limit, OutsideLimit(x, factor), worked out once by a
// caller that evaluates one option at many volatilities.
inline NormalisedValue NormalisedOutOfTheMoney(DoubleDouble x, DoubleDouble s, double factor, double limit)
{
    if (!(s.high > 0))
        return {0.0, limit, 0.0};
    if (!(s.high < std::numeric_limits<double>::infinity()))
        return {limit, 0.0, 0.0};
    // h = x / s <= 0: the quotient by s.high, then times 1 - s.low/s.high.
    // The low parts by the reciprocal, worked out beside the quotient, not
    // after it: relative errors of a few u on parts below 2^-52 of h.
    const double inverse = 1 / s.high;
    const double quotient = x.high / s.high;
    const DoubleDouble product = TwoProduct(quotient, s.high);
    const double remainder = ((x.high - product.high) - product.low) + x.low;
    const DoubleDouble h = Normalised(quotient, (remainder - quotient * s.low) * inverse);
    const double t = s.high / 2, tLow = s.low / 2;
    const double a = -h.high, aLow = -h.low;
    // E = (h^2 + t^2) / 2 as a double-double.
    const ExactSquare hh = SquareOf(h.high);
    const ExactSquare tt = SquareOf(t);
    const DoubleDouble e2 = Add({hh.high, hh.low + 2 * h.high * h.low}, {tt.high, tt.low + 2 * t * tLow});
    const double eHigh = e2.high / 2, eLow = e2.low / 2;
    // a1 = a - t, a2 = a + t, each rounded once (a - t exact where it cancels).
    const double a1 = (a - t) + (aLow - tLow);
    const double a2 = (a + t) + (aLow + tLow);
    // The rules' reach: t < max(1/2, a/4), exact in halvings.
    const double reach = a / 4 > 0.5 ? a / 4 : 0.5;
    if (t < reach) {
        // The fewest nodes for t's share of the reach.
        double sum;
        if (t < reach / 128)
            sum = RuleOf(kRule3NodeAt, kRule3Weight, a, aLow, t, tLow);
        else if (t < reach / 32)
            sum = RuleOf(kRule4NodeAt, kRule4Weight, a, aLow, t, tLow);
        else if (t < reach / 8)
            sum = RuleOf(kRule5NodeAt, kRule5Weight, a, aLow, t, tLow);
        else if (t < reach / 4)
            sum = RuleOf(kRule6NodeAt, kRule6Weight, a, aLow, t, tLow);
        else if (t < reach / 2)
            sum = RuleOf(kRule8NodeAt, kRule8Weight, a, aLow, t, tLow);
        else
            sum = RuleOf(kRule10NodeAt, kRule10Weight, a, aLow, t, tLow);
        const double integral = (t * sum + tLow * sum) * factor;
        const TwoScaled e = ExpOfMinusTimesBoth(eHigh, eLow, factor, integral);
        return {e.second, limit - e.second, e.first};
    }
    if (a1 >= -0.5) {
        const double difference = (ScaledTailFrom(a1) - ScaledTail(a2)) * factor;
        const TwoScaled e = ExpOfMinusTimesBoth(eHigh, eLow, factor, difference);
        return {e.second, limit - e.second, e.first};
    }
    const TwoScaled e = ExpOfMinusTimesBoth(eHigh, eLow, factor, (ScaledTail(-a1) + ScaledTail(a2)) * factor);
    return {limit - e.second, e.second, e.first};
}

inline NormalisedValue NormalisedOutOfTheMoney(DoubleDouble x, DoubleDouble s, double factor = 1.0)
{
    return NormalisedOutOfTheMoney(x, s, factor, OutsideLimit(x, factor));
}

// 2 sinh(x/2) = e^(x/2) - e^(-x/2) for a double-double x: the Taylor
// series of sinh below |x/2| = 1/2 (terms y^(2n+1)/(2n+1)!, the first left
// out below 2^-66 of the sum), the difference of exponentials beyond (which
// cancels by at most 1/(1 - e^-1) = 1.6). x.low adds x.low cosh(x/2).
inline double TwoSinhHalf(DoubleDouble x)
{
    const double y = x.high / 2;
    double value;
    if (std::fabs(y) < 0.5) {
        const double y2 = y * y;
        double sum = 1.0 / 1307674368000.0;  // 1/15!
        constexpr double kInverseFactorials[] = {1.0 / 6227020800.0, 1.0 / 39916800.0, 1.0 / 362880.0,
                                                 1.0 / 5040.0,       1.0 / 120.0,      1.0 / 6.0};
        for (const double c : kInverseFactorials)
            sum = sum * y2 + c;
        value = 2 * (y + y * (y2 * sum));
    } else {
        const double e = ExpUnguarded(std::fabs(y));
        const double magnitude = e - 1 / e;
        value = y < 0 ? -magnitude : magnitude;
    }
    return value + x.low * (1 + y * y / 2);
}

}  // namespace tavrix::detail
