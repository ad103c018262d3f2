#pragma once

// The standard normal distribution to a few units in the last place over
// the whole double range, tails included, on tavrix::Exp alone: the same
// doubles on every platform (no C library erf or erfc, which differ from
// one runtime to the next).
//
// Everything rests on the scaled tail R(x) = e^(x^2/2) Phi(-x), x >= 0, a
// smooth function between 1/2 and 1/(x sqrt(2 pi)), and on
// S(x) = -R'(x) = 1/sqrt(2 pi) - x R(x), which the exact pricer integrates:
//  - on [k/4, (k + 1)/4], k = 0..95, the polynomials of normal_tables.h,
//    degree 11 in w = x - (k + 1/2)/4, interpolating at the Chebyshev
//    points (pieces a quarter wide need 11 where pieces of width 1 need
//    17). Their generator (tools/normal_tables/generate.py) measures, at 60
//    digits on a grid 64 times denser than the degree, the error of the
//    rounded polynomial (at most 0.90 u for R, 0.92 u for S, u = 2^-53) and
//    the running-error bound of Horner's rule in doubles (Higham, Accuracy
//    and Stability of Numerical Algorithms, 5.1; at most 1.21 u for R,
//    1.35 u for S), relative to the value: together, piece by piece, at
//    most 1.91 u for R and 2.03 u for S. 4x is exact, and so is w for
//    k >= 1 (Sterbenz: x is within [2/3, 4/3] of the centre); for k = 0 its
//    rounding (at most 2^-57) moves R and S by less than 0.05 u;
//  - beyond 24, the asymptotic series
//      R(x) = (1/(x sqrt(2 pi))) sum_n (-1)^n (2n-1)!! / x^(2n),
//      S(x) = (1/(x^2 sqrt(2 pi))) sum_n (-1)^n (2n+1)!! / x^(2n):
//    from R(x) = (1/sqrt(2 pi)) integral_0^inf e^(-xu) e^(-u^2/2) du and
//    S(x) = (1/sqrt(2 pi)) integral_0^inf u e^(-xu) e^(-u^2/2) du, the
//    Taylor series of e^(-u^2/2) has remainders of the sign of, and smaller
//    than, the first term left out, and so have the integrals. Kept: n <= 9
//    for R (the next term, below 654729075 / 576^10 < 2^-62, is 0.002 u)
//    and n <= 10 for S (below 2^-62 too). The first coefficient is the
//    rounded 1/sqrt(2 pi) (0.5 u), the others move the sum by at most
//    1 u / 576; Horner in v = 1/(x x) (v off by at most 1 u, which moves
//    the sums by 3 u v < 0.006 u), terms falling 576-fold a step: at most
//    1.01 u of the sum. The division by x (R; 0.5 u) or by the rounded x x
//    (S; 1 u): R within 2.0 u, S within 2.6 u.
// So R is within 2.0 u and S within 2.6 u of the exact values everywhere
// on [0, 2^500]; the bounds built on them (normal_distribution.cpp,
// exact_terms.h) take 2.3 u and 3.8 u, which leaves room.

namespace tavrix {

// Phi(x), the standard normal cumulative distribution. Relative error below
// 5 ulps for every double (derivation in normal_distribution.cpp), the
// subnormal results within that plus half a unit of 2^-1074; Phi(-inf) = 0,
// Phi(+inf) = 1, NaN gives NaN.
double NormalCdf(double x);

// phi(x) = e^(-x^2/2) / sqrt(2 pi), within 2 ulps where x^2/2 < 700 and 3
// beyond (plus half a unit of 2^-1074 where the result is subnormal).
double NormalDensity(double x);

// erfc(x) = (2/sqrt(pi)) integral_x^inf e^(-u^2) du, within 7 ulps (plus
// half a unit of 2^-1074 where the result is subnormal), and the scaled
// erfcx(x) = e^(x^2) erfc(x), within 7 ulps, +inf where it overflows (x
// below about -26.6).
double Erfc(double x);
double Erfcx(double x);

namespace detail {

// R(x) = e^(x^2/2) Phi(-x) and S(x) = -R'(x) for x >= 0 (and NaN for NaN),
// within 2.3 u and 3.8 u (see above).
double ScaledTail(double x);
double ScaledTailSlope(double x);

// x^2 = high + low exactly (Dekker's product, without fused multiply-add),
// for |x| < 2^996.
struct ExactSquare {
    double high;
    double low;
};
ExactSquare SquareOf(double x);

// e^(-(high + low)) times factor, for high >= 0 and |low| <= 2^-40 high,
// factor in [2^-400, 2^400]: at most 1.5 u more than the relative error of
// factor where high < 700, 2.5 u beyond, and a single rounding where the
// result is subnormal.
double ExpOfMinusTimes(double high, double low, double factor);

}  // namespace detail

}  // namespace tavrix
