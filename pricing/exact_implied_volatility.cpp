// The exact implied volatility: the root, in the total volatility
// s = sigma sqrt(T), of the normalised value of the option out of the money
// (exact_terms.h), from an estimate that needs no exact pricing and, as a
// rule, one exact pricing and one quartic step on a logarithm.
//
// Why the bound of exact_implied_volatility.h holds. Write P for the
// option's own normalised price (market price over K e^(x/2 - rT)), b for
// the normalised value out of the money (P less the normalised intrinsic
// value, 2|sinh(x/2)| in the money) and B(s) for its exact value, whose
// derivative is the normalised vega B'(s) = e^(-E)/sqrt(2 pi).
//  - The target: P is the price over the scale (within 2.5 u, exact_terms.h)
//    rounded once, the intrinsic part within 4 u of itself and below P, so
//    b is within 4 u P of its exact value; its complement to the limit
//    e^(-|x|/2), c = e^(|x|/2) - P in the money and e^(-|x|/2) - P out of
//    it, within 1.5 u of the limit and 3 u P.
//  - The function: the computed B (and complement) is within a few u of
//    itself (at most 6 u measured against MPFR across the regimes; the
//    first-order bounds of exact_terms.h are looser).
//  - The root: the search ends with a step from an exact pricing at some s
//    near the root. The step's own error (what it would leave with exact
//    arithmetic) is below 2^-58 s, u s / 32 (see the search, below); the
//    objective it starts from, ln(B(s)/b), is off by the errors of B and b
//    and the rounding of d = B/b - 1, some 10 u P / b at most as measured,
//    which moves the step by that over the objective's slope B'/b: 10 u P /
//    B'(s) = 10 u s (P / (s B'(s))). P / (s B') is price / (sigma vega), so
//    this is the first term of the bound, with room; the rounding of the
//    step, of s / sqrt(T) into the volatility (1.5 u) and the step's own
//    error fit in the second.
// The tests check the whole bound against a 320-bit inversion.
//
// The search solves ln(B(s)/b) = 0 where b <= c, else ln(c/C(s)) = 0,
// C = e^(-|x|/2) - B (the smaller of the two is the one known to a few u of
// itself, the other to u of the limit only); both increase in s, and their
// logarithms are close to linear in the far tails where B or C falls like
// e^(-x^2/(2s^2)) or e^(-s^2/8). The quotient inside the logarithm rounds
// once (u), not ln B - ln b, whose rounding at |ln b| ~ 700 would swamp
// the difference; and near the root, where B/b is within 2^-7 of 1, the
// logarithm is the series of ln(1 + d) on d = (B - b)/b (LogOfOnePlus),
// whose difference is exact, so that the objective keeps its relative
// accuracy as it goes to 0 rather than the quotient's u absolute.
//
// The estimate. B is convex in s below the inflection point s_c =
// sqrt(2|x|) (B'' = B' (x^2/s^3 - s/4)) and concave above it, and there
// a1 = 0, E = |x|/2: B(s_c) = e^(x/2) (1/2 - R(s_c)), with no exponential
// but the limit's. A first guess (EstimateOf: near the money, the inverse
// of b ~ s psi(|x|/s) from its quadratic model or a fitted polynomial;
// the Gaussian tail below s_c; the tangent at s_c or the tail of C above
// it), off by some 2 10^-3 of s as a rule (the median on the benchmark's
// grid) and 50 % at worst, then quartic steps (below) on the objective
// evaluated in doubles from the closed forms
//   ln(B/b) = ln((R(a1) - R(a2)) / b) - E,  g' = 1/(sqrt(2 pi) (R(a1) - R(a2))),
//   ln(c/C) = E - ln((R(-a1) + R(a2)) / c), g' = 1/(sqrt(2 pi) (R(-a1) + R(a2))),
// (B = e^(-E) (R(a1) - R(a2)) and C = e^(-E) (R(-a1) + R(a2)), exact_terms.h;
// B' = e^(-E)/sqrt(2 pi)), with R(y) = e^(y^2/2) - R(-y) for y < 0: a
// logarithm and two values of R a step, a sixth of an exact pricing, and
// no exponential but where a1 or -a1 < 0. The difference R(a1) - R(a2)
// cancels where t is small against a (by a/(2t)) and the sum of E and the
// logarithm rounds at u E or so, so the root of the estimate's
// objective is off, measured, by at most 10^-13 of s on the benchmark's
// grid and 2 10^-9 in the tests (s ~ 10^-7, where R(a1) - R(a2) cancels
// most). The estimate ends within 3 10^-8 of s of the root on the grid
// (median 6 10^-14), and the exact step that follows removes that. Nothing
// here decides the result: an estimate off by any amount costs pricings,
// not accuracy.
//
// The steps. On an increasing g with h = -g/g', a2 = g''/(2 g'),
// a3 = g'''/(6 g'), the quartic (Householder) step
//   d = h (1 + a2 h) / (1 + 2 a2 h + a3 h^2)
// agrees with the reversion of g's cubic Taylor polynomial, h - a2 h^2 +
// (2 a2^2 - a3) h^3, to that order, and its error, what it leaves of the
// distance to the root, is of the order of d^4. The derivatives cost no
// pricing: B''/B' = k = x^2/s^3 - s/4 and B'''/B' = k^2 + k', k' =
// -3 x^2/s^4 - 1/4 (RatiosAt has the ratios of both objectives). The
// error's constant, measured at 80 digits by tools/exact_inverse/
// quartic_step.py on 25,000 roots (|x| from 10^-14 to 10^3, s from 10^-5
// to 316, both objectives, starting points 10^-6 to 10^-2 of s away), is
// below 0.85 (1 + |x| + s^2/4) / s^3 (the scale of g's derivatives: 1/s
// near the money, |x|/s^2 and s about the tails and the inflection point):
// the error after a step d is below 0.85 F (d/s)^4 s, F = 1 + |x| + s^2/4.
// The search stops after the exact pricing whose quartic step has
// F (d/s)^4 <= 2^-58 (below 2^-58.2 s left; d/s up to 2^-14.5 F^(-1/4),
// 3 to 4 10^-5 on the grid), or whose Newton step (taken where the quartic one
// leaves the bracket) has 2 |a2 s| (d/s)^2 <= 2^-58 (Newton's error is
// a2 d^2 to first order; the 2 covers the next). The estimate stops where
// F^2 (d/s)^4 <= 2^-20, so that its error, some F (d/s)^4 < 2^-20 / F of
// s, leaves one exact step within that reach: on the benchmark's grid of
// 11,828 options, every inverse takes one exact pricing.
//
// The fallback. Each exact pricing tells the side of the root it lies on:
// the bracket [lo, hi] starts as [0, inf) and shrinks with them. A step
// that leaves the bracket, or moves s by more than a factor of 64, is
// replaced by Newton's, then by bisection (geometric where the bracket
// spans decades; a value or complement that underflows to 0 counts as its
// side of the root), and after 64 steps bisection alone, so the search
// always ends: a bracket of doubles shrinks to adjacent ends in at most
// 2 x 64 halvings (from starts 10^-9 to 10^9 times the estimate, at most
// 24 pricings on 20,000 random options). It returns no value but one that passed one of
// those tests, an s at which the objective is 0, or the end of a bracket
// of adjacent doubles.

#include "pricing/exact_implied_volatility.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "pricing/elementary_functions.h"
#include "pricing/exact_terms.h"
#include "pricing/exact_terms_lanes.h"
#include "pricing/float_environment.h"
#include "pricing/normal_distribution.h"
#include "pricing/normal_pieces.h"
#include "pricing/normal_tables.h"
#include "pricing/unguarded.h"

namespace tavrix {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kInverseSqrtTwoPi = 0x1.9884533d43651p-2;

bool Finite(double v) { return v - v == 0; }

// Log and Exp as the library calls them inside a public function, which
// has set the floating-point environment once (unguarded.h): the same
// doubles, without reading the environment again.
double Ln(double v) { return detail::LogUnguarded(v); }
double Exponential(double v) { return detail::ExpUnguarded(v); }

// ln(1 + d) for the objective, q = 1 + d rounded: near the root, where
// |d| < 2^-7, the series d - d^2/2 + d^3/3 - ... to d^9/9 (the first term
// left out below 2^-63 of d), from d itself, which the caller has from a
// difference exact by Sterbenz's lemma and one division: within some 2 u of
// ln(1 + d) where ln q, rounding 1 + d first, is only within u / |d|. The
// logarithm of q elsewhere.
double LogOfOnePlus(double d, double q)
{
    if (!(std::fabs(d) < 0x1p-7))
        return Ln(q);
    constexpr double kTerms[] = {1.0 / 9, -1.0 / 8, 1.0 / 7, -1.0 / 6, 1.0 / 5, -1.0 / 4, 1.0 / 3, -1.0 / 2};
    double sum = kTerms[0];
    for (int i = 1; i < 8; ++i)
        sum = sum * d + kTerms[i];
    return d + d * (d * sum);
}

// The point between lo and hi the bisection tries: the geometric mean when
// they are more than a factor 4 apart (or the arithmetic one), and past an
// infinite end, four times the finite one.
double Between(double lo, double hi)
{
    if (!(hi < kInfinity))
        return lo > 0 ? 4 * lo : 1.0;
    if (!(lo > 0))
        return hi / 4;
    if (hi > 4 * lo)
        return std::sqrt(lo) * std::sqrt(hi);
    return lo + (hi - lo) / 2;
}

// R(y) = e^(y^2/2) Phi(-y) for y >= 0 from the same pieces as
// detail::ScaledTail, summed by Estrin's scheme rather than Horner's: not
// the same doubles, and a few u less accurate, but with a third of the
// chain of dependent operations, which is what an estimate waits on.
double QuickScaledTail(double y)
{
    static_assert(detail::kNormalDegree == 11);
    if (!(y < detail::kNormalReach))
        return detail::ScaledTail(y);
    const detail::PieceOffset piece = detail::PieceOf(y);
    const double* c = detail::kScaledTail[piece.k];
    const double w = piece.w;
    const double w2 = w * w;
    const double w4 = w2 * w2;
    const double w8 = w4 * w4;
    double pair[6];
    for (int i = 0; i < 6; ++i)
        pair[i] = c[2 * i] + c[2 * i + 1] * w;
    const double quad0 = pair[0] + pair[1] * w2, quad1 = pair[2] + pair[3] * w2;
    const double quad2 = pair[4] + pair[5] * w2;
    return (quad0 + quad1 * w4) + quad2 * w8;
}

// R(y) for any y: e^(y^2/2) - R(-y) below 0 (+inf where that overflows,
// which the caller takes as no estimate).
double ScaledTailAnywhere(double y)
{
    if (y >= 0)
        return QuickScaledTail(y);
    return Exponential(y * y / 2) - QuickScaledTail(-y);
}

// The ratios of an objective's derivatives at s: a2 = g''/(2 g') and
// a3 = g'''/(6 g'), from q = g' = B'/B (on the value) or B'/C (on the
// complement), k = B''/B' = x^2/s^3 - s/4 and B'''/B' = k^2 + k',
// k' = -3 x^2/s^4 - 1/4:
//   ln(B/b):  g''/g' = k - q,  g'''/g' = k^2 + k' - 3 q k + 2 q^2;
//   ln(c/C):  g''/g' = k + q,  g'''/g' = k^2 + k' + 3 q k + 2 q^2.
struct Ratios {
    double a2;
    double a3;
};

Ratios RatiosAt(double s, double squaredX, double q, bool onValue)
{
    constexpr double kSixth = 1.0 / 6;
    const double inverse = 1 / s;
    const double over = squaredX * (inverse * inverse);
    const double k = over * inverse - s / 4;
    const double even = (k * k - (3 * (over * (inverse * inverse)) + 0.25)) + 2 * (q * q);
    const double odd = 3 * (q * k);
    return onValue ? Ratios{(k - q) / 2, (even - odd) * kSixth} : Ratios{(k + q) / 2, (even + odd) * kSixth};
}

// The quartic (Householder) step on g from Newton's, h = -g/g', and the
// ratios: h (1 + a2 h) / (1 + 2 a2 h + a3 h^2), which agrees with the
// reversion of the cubic Taylor polynomial, h - a2 h^2 + (2 a2^2 - a3) h^3,
// to that order, so the error after it is of the order of h^4. Where the
// rational factor strays from 1 by a factor of 2 (a step too long for the
// cubic model), Newton's step h instead.
struct Step {
    double size;
    double newton;
    bool quartic;
};

Step StepFrom(double h, Ratios r)
{
    const double factor = (1 + r.a2 * h) / ((1 + 2 * (r.a2 * h)) + (r.a3 * h) * h);
    if (factor > 0.5 && factor < 2)
        return {h * factor, h, true};
    return {h, h, false};
}

// a from L = ln(a / psi(a)), psi(a) = phi(a) - a Phi(-a), for L from
// 0.927 to 39.2 (a from 1/2 to 8): the polynomial of degree 8 in
// z = (sqrt(L) - 3.61) / 2.65 interpolating at the Chebyshev points, within
// 7.1 10^-4 of a (tools/exact_inverse/near_money_fit.py prints both).
double NearMoneyA(double ratio)
{
    constexpr double kCoefficients[] = {0x1.fad53abf36248p+1,  0x1.07254ea09fcfdp+2, -0x1.4955c70da38c6p-5,
                                        -0x1.7f8b7f34cc63fp-5, 0x1.23f678251add2p-3, -0x1.d1934059a522bp-2,
                                        0x1.760ba605bac5bp-2,  0x1.1db580eecf87ap-3, -0x1.6b1a71780d3c5p-3};
    const double z = (std::sqrt(ratio) - 0x1.ce58389affca7p+1) / 0x1.5314a2bc82085p+1;
    double sum = kCoefficients[8];
    for (int i = 7; i >= 0; --i)
        sum = sum * z + kCoefficients[i];
    return sum;
}

// The estimate the exact search starts from, for x = -|x| <= 0, 0 < b and
// 0 < c, on the value or the complement as onValue says: a first
// guess from the shape of B about the inflection point, then quartic steps
// on the objective evaluated in doubles from its closed form without the
// exact pricer's care (see the comment at the top).
double EstimateOf(double absX, double squaredX, double limit, double b, double c, bool onValue)
{
    // ln(v / target), target = b on the value and c on the complement, as
    // one logarithm of the quotient where that cannot overflow.
    const double target = onValue ? b : c;
    const auto logOver = [&](double v) {
        return target >= 0x1p-900 && v < 0x1p100 ? Ln(v / target) : Ln(v) - Ln(target);
    };
    // B and C at s_c = sqrt(2|x|), where a1 = 0 and E = |x|/2:
    // B(s_c) = e^(x/2) (1/2 - R(s_c)), C(s_c) = e^(x/2) (1/2 + R(s_c)),
    // the slope B'(s_c) = e^(x/2)/sqrt(2 pi).
    const double inflection = std::sqrt(2 * absX);
    const double tail = QuickScaledTail(inflection);
    const double below = limit * (0.5 - tail);
    constexpr double kSqrtTwoPi = 0x1.40d931ff62706p+1;
    constexpr double kInversePi = 0x1.45f306dc9c883p-2;
    double s;
    if (absX > 0 && b <= below) {
        // Below s_c (b < B(s_c) < e^(x/2)/2 < c, so the target is b).
        // Where t is small, the midpoint rule on the integral of S gives
        // B ~ e^(-a^2/2) s S(a) = s psi(a), psi(a) = phi(a) - a Phi(-a), so
        // L = ln(|x|/b) ~ ln(a/psi(a)), a function of a alone:
        //  - for a < 1/2 (L < 0.927), psi(a) = 1/sqrt(2 pi) - a/2 +
        //    a^2/(2 sqrt(2 pi)) + O(a^3) gives b = s/sqrt(2 pi) - |x|/2 +
        //    x^2/(2 sqrt(2 pi) s), whose larger root is s = sqrt(2 pi)
        //    (beta + sqrt(beta^2 - x^2/pi)) / 2, beta = b + |x|/2;
        //  - for a from 1/2 to 8, a = NearMoneyA(L), s = |x|/a;
        //  - beyond, or where either puts s at or above s_c (t not small),
        //    the tail B(s) ~ B(s_c) e^(-(x^2/2)(1/s^2 - 1/s_c^2)).
        const double ratio = logOver(absX);
        s = 0.0;
        if (ratio < 0x1.dad01edcb8595p-1) {
            const double beta = b + absX / 2;
            const double discriminant = beta * beta - squaredX * kInversePi;
            s = discriminant >= 0 ? kSqrtTwoPi * (beta + std::sqrt(discriminant)) / 2 : 0.0;
        } else if (ratio < 39.2) {
            s = absX / NearMoneyA(ratio);
        }
        if (!(s > 0 && s < inflection)) {
            const double fall = logOver(below);
            s = 1 / std::sqrt(1 / (2 * absX) + 2 * fall / squaredX);
        }
    } else {
        // Above s_c: C(s) ~ C(s_c) e^(-(s^2 - s_c^2)/8), or the tangent at
        // s_c where c is large, as the tail reaches no further.
        s = inflection + kSqrtTwoPi * (b / limit - (0.5 - tail));
        if (!(c > 0.3 * limit && s > inflection)) {
            // (c >= e^(x/2)/2 where the target is b.)
            const double atInflection = limit * (0.5 + tail);
            s = std::sqrt(2 * absX + 8 * (onValue ? Ln(atInflection / c) : logOver(atInflection)));
        }
    }
    if (!(s > 0 && s < kInfinity))
        return 1.0;

    // B(s) = e^(-E) (R(a1) - R(a2)) and C(s) = e^(-E) (R(-a1) + R(a2)),
    // a1,2 = |x|/s -+ s/2, E = x^2/(2 s^2) + s^2/8 (exact_terms.h), so
    //   ln(B/b) = ln((R(a1) - R(a2)) / b) - E,  g' = 1/(sqrt(2 pi) (R(a1) - R(a2))),
    //   ln(c/C) = E - ln((R(-a1) + R(a2)) / c), g' = 1/(sqrt(2 pi) (R(-a1) + R(a2))),
    // as B' = e^(-E)/sqrt(2 pi): no exponential but where a1 or -a1 < 0.
    for (int step = 0; step < 8; ++step) {
        const double a = absX / s, t = s / 2;
        const double e = (a * a + t * t) / 2;
        const double upper = QuickScaledTail(a + t);
        const double inner = onValue ? ScaledTailAnywhere(a - t) - upper : ScaledTailAnywhere(t - a) + upper;
        if (!(inner > 0 && inner < kInfinity))
            break;
        const double g = onValue ? logOver(inner) - e : e - logOver(inner);
        const double slope = kInverseSqrtTwoPi / inner;
        const Step next = StepFrom(-g * (kSqrtTwoPi * inner), RatiosAt(s, squaredX, slope, onValue));
        // At most a factor of 8 a step, as the model may be far off.
        const double moved = s + next.size;
        if (std::isnan(moved))
            break;
        if (!(moved > s / 8)) {
            s = s / 8;
            continue;
        }
        if (!(moved < 8 * s)) {
            if (!(moved < kInfinity))
                break;
            s = 8 * s;
            continue;
        }
        // The error after a step of d is some F (d/s)^4 of s, F = 1 + |x| +
        // s^2/4, and one exact step ends the search from an error below
        // (2^-58 / F)^(1/4): this ends the estimate with some room where
        // F^2 (d/s)^4 <= 2^-20 (unless the doubles' own rounding is larger).
        const double relative = next.size / s;
        const double reach = 1 + absX + s * s / 4;
        s = moved;
        if ((relative * relative) * (relative * relative) * (reach * reach) <= 0x1p-20)
            break;
    }
    return s;
}

// The total volatility whose normalised value out of the money is b, its
// complement c, for x = -|x| <= 0 (a double-double), 0 < b and 0 < c, and
// limit = detail::OutsideLimit(x), from the estimate s; onValue = b <= c.
double TotalVolatilityFrom(detail::DoubleDouble x, double b, double c, double limit, bool onValue, double s)
{
    const double absX = -x.high;
    const double squaredX = absX * absX;
    // The bracket, from the sides of the root the exact pricings find.
    double lo = 0.0;
    double hi = kInfinity;
    for (int step = 0; step < 256; ++step) {
        const detail::NormalisedValue v = detail::NormalisedOutOfTheMoney(x, {s, 0.0}, 1.0, limit);
        const double value = onValue ? v.value : v.complement;
        // The objective, increasing in s. Where the value (or complement)
        // has underflowed to zero, of either sign, far below (above) the
        // root, -inf (+inf): a side of the root, and a step of NaN, which
        // leaves the next to the bisection.
        const double quotient = onValue ? value / b : c / value;
        const double change = onValue ? (value - b) / b : (c - value) / value;
        const double f = value == 0 ? (onValue ? -kInfinity : kInfinity) : LogOfOnePlus(change, quotient);
        if (f == 0)
            return s;
        if (f < 0)
            lo = s;
        else if (f > 0)
            hi = s;
        else
            return kNaN;  // NaN from the pricer: no volatility to give
        const double slope = v.density * kInverseSqrtTwoPi / value;
        const Ratios r = RatiosAt(s, squaredX, slope, onValue);
        const Step taken = StepFrom(-f / slope, r);
        // The quartic step; where it leaves the bracket, or moves s by
        // more than a factor of 64 (a step from far out in a tail, which
        // could reach volatilities the pricer cannot take), Newton's; where
        // that does too, bisection.
        const auto trusted = [&](double next) { return next > lo && next < hi && next < 64 * s && next > s / 64; };
        double next = s + taken.size;
        bool quartic = taken.quartic;
        if (!trusted(next)) {
            next = s + taken.newton;
            quartic = false;
        }
        const bool inside = next >= lo && next <= hi;
        // The error the step leaves, relative to s: below
        // (1 + |x| + s^2/4) (d/s)^4 for a quartic step of d (see the
        // comment at the top), and some |a2 s| (d/s)^2 for Newton's, twice
        // that with the terms of higher order. Where it is below 2^-58,
        // done, even where next rounds to s itself or to an end of the
        // bracket.
        const double relative = std::fabs(next - s) / s;
        const double squared = relative * relative;
        const double left = quartic ? squared * squared * (1 + absX + s * s / 4) : 2 * squared * std::fabs(r.a2 * s);
        if (inside && left <= 0x1p-58)
            return next;
        // After 64 steps (never reached in the tests, where the steps
        // settle in a handful even from far starts), bisection alone: it
        // ends below.
        if (!trusted(next) || step >= 64) {
            // Bisect, unless the bracket is down to adjacent doubles.
            const double middle = Between(lo, hi);
            if (middle <= lo || middle >= hi)
                return f < 0 ? hi : lo;
            s = middle;
            continue;
        }
        s = next;
    }
    // Unreachable: 64 steps, then at most some 11 geometric halvings from
    // the widest bracket to a factor of 4 and 53 arithmetic ones to
    // adjacent doubles. Were it reached, no value rather than a wrong one.
    return kNaN;
}

// An inverse up to its exact search: the result where none is needed, or
// what the search takes, with its estimate.
struct Prepared {
    ExactVolatility result;
    bool search;
    detail::DoubleDouble x;
    double b, c, limit, estimate;
    bool onValue;
    detail::DoubleDouble sqrtT;
};

// startFactor multiplies the estimate: 1 but in the tests of the fallback.
// terms is detail::ExactTermsOf(request), worked out by the caller.
Prepared PreparedFrom(const ImpliedVolatilityRequest& request, const detail::ExactTerms& terms, double startFactor)
{
    Prepared none{};
    const auto answer = [&](double volatility, RangeStatus status) {
        none.result = {volatility, status};
        return none;
    };
    const bool valid = request.spot > 0 && request.spot < kInfinity && request.strike > 0 &&
                       request.strike < kInfinity && request.days > 0 && request.days < kInfinity &&
                       Finite(request.ratePercent) && Finite(request.dividendPercent) &&
                       !std::isnan(request.marketPrice);
    if (!valid)
        return answer(kNaN, RangeStatus::aboveRange);
    if (!Finite(terms.scale) || !(terms.scale > 0) || !Finite(terms.x.high))
        return answer(kNaN, RangeStatus::aboveRange);

    // The bounds as ExactPrice gives them: the intrinsic value, and that
    // plus the limit of the option out of the money.
    const bool callOut = terms.x.high < 0 || (terms.x.high == 0 && !terms.put);
    const detail::DoubleDouble x = terms.x.high <= 0 ? terms.x : detail::DoubleDouble{-terms.x.high, -terms.x.low};
    const bool inTheMoney = callOut == terms.put && terms.x.high != 0;
    const double normalisedIntrinsic = inTheMoney ? std::fabs(detail::TwoSinhHalf(terms.x)) : 0.0;
    const double lowest = terms.scale * normalisedIntrinsic;
    const double outsideLimit = detail::OutsideLimit(x);
    const double highest = lowest + terms.scale * outsideLimit;
    const double price = request.marketPrice;
    if (price <= lowest)
        return answer(price == lowest ? 0.0 : kNaN, RangeStatus::belowRange);
    if (price >= highest)
        return answer(price == highest ? kInfinity : kNaN, RangeStatus::aboveRange);

    const double p = price / terms.scale;
    const double b = p - normalisedIntrinsic;
    const double ownLimit = inTheMoney ? detail::ExpOf({-x.high / 2, -x.low / 2}) : outsideLimit;
    const double c = ownLimit - p;
    if (!(b > 0))
        return answer(0.0, RangeStatus::belowRange);
    if (!(c > 0))
        return answer(kInfinity, RangeStatus::aboveRange);

    // The objective on B where b is the smaller of b and c, on C where c
    // is: each known to a few u of itself, the other only to u of the limit.
    const bool onValue = b <= c;
    const double absX = -x.high;
    const double estimate = EstimateOf(absX, absX * absX, outsideLimit, b, c, onValue);
    return {{}, true, x, b, c, outsideLimit, estimate * startFactor, onValue, terms.sqrtT};
}

ExactVolatility Finished(const Prepared& prepared)
{
    if (!prepared.search)
        return prepared.result;
    const double s =
        TotalVolatilityFrom(prepared.x, prepared.b, prepared.c, prepared.limit, prepared.onValue, prepared.estimate);
    if (std::isnan(s))
        return {kNaN, RangeStatus::aboveRange};
    // sigma = s / sqrt(T), sqrt(T) a double-double: s / high (1 - low/high).
    const double quotient = s / prepared.sqrtT.high;
    const double sigma = quotient - quotient * (prepared.sqrtT.low / prepared.sqrtT.high);
    return {sigma * 100, RangeStatus::ok};
}

ExactVolatility ExactImpliedVolatilityInOurEnvironment(const ImpliedVolatilityRequest& request,
                                                       double startFactor = 1.0)
{
    return Finished(PreparedFrom(request, detail::ExactTermsOf(request), startFactor));
}

// In blocks: the estimates of a block, then their searches, so that the
// processor overlaps one option's chain of dependent operations with the
// next's, as it cannot within one inverse; each result is the scalar's, to
// the bit, as each goes through the same operations.
void ExactImpliedVolatilitiesInOurEnvironment(std::span<const ImpliedVolatilityRequest> requests,
                                              std::span<double> results, std::span<RangeStatus> statuses)
{
    constexpr std::size_t kBlock = 16;
    constexpr int kTermsLanes = 8;
    Prepared prepared[kBlock];
    for (std::size_t start = 0; start < requests.size(); start += kBlock) {
        const std::size_t count = requests.size() - start < kBlock ? requests.size() - start : kBlock;
        // The terms side by side, eight at a time (exact_terms_lanes.h: the
        // same doubles as ExactTermsOf), as their chains of a division, a
        // logarithm and an exponential would otherwise wait on each other.
        std::size_t i = 0;
        for (; i + kTermsLanes <= count; i += kTermsLanes) {
            const ImpliedVolatilityRequest* options[kTermsLanes];
            for (int lane = 0; lane < kTermsLanes; ++lane)
                options[lane] = &requests[start + i + lane];
            detail::ExactTermsLanes<kTermsLanes> terms;
            detail::ExactTermsOfLanes(options, terms);
            for (int lane = 0; lane < kTermsLanes; ++lane)
                prepared[i + lane] = PreparedFrom(requests[start + i + lane], terms[lane], 1.0);
        }
        for (; i < count; ++i)
            prepared[i] = PreparedFrom(requests[start + i], detail::ExactTermsOf(requests[start + i]), 1.0);
        for (std::size_t i = 0; i < count; ++i) {
            const ExactVolatility v = Finished(prepared[i]);
            results[start + i] = v.volatilityPercent;
            statuses[start + i] = v.status;
        }
    }
}

}  // namespace

// The public functions, each in the library's floating-point environment
// whatever the caller's (float_environment.h).
ExactVolatility ExactImpliedVolatility(const ImpliedVolatilityRequest& request)
{
    return detail::InLibraryEnvironment([&] { return ExactImpliedVolatilityInOurEnvironment(request); });
}

void ExactImpliedVolatilities(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results,
                              std::span<RangeStatus> statuses)
{
    detail::InLibraryEnvironment([&] { ExactImpliedVolatilitiesInOurEnvironment(requests, results, statuses); });
}

ExactVolatility detail::ExactImpliedVolatilityFrom(const ImpliedVolatilityRequest& request, double startFactor)
{
    return detail::InLibraryEnvironment([&] { return ExactImpliedVolatilityInOurEnvironment(request, startFactor); });
}

}  // namespace tavrix
