// The exact implied volatility: the root, in the total volatility
// s = sigma sqrt(T), of the normalised value of the option out of the money
// (exact_terms.h), by Halley's method on a logarithm inside a bracket.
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
//  - The root: the search ends with s where the computed B crosses b (or
//    within 2^-72 of where it would), so |B(s) - b| is within the sum of
//    the two errors, some 10 u P at most as measured, and s is within
//    10 u P / B'(s) = 10 u s (P / (s B'(s))) of the exact root. P / (s B')
//    is price / (sigma vega), so this is the first term of the bound, with
//    room; the rounding of s / sqrt(T) into the volatility (1.5 u) and the
//    last bracket (1 u) fit in the second.
// The tests check the whole bound against a 320-bit inversion.
//
// The search. B is convex in s below the inflection point s_c = sqrt(2|x|)
// (B'' = B' (x^2/s^3 - s/4)) and concave above it; the bracket starts as
// (0, s_c] or [s_c, inf) by the side of B(s_c) the target lies. The search
// solves ln(B(s)/b) = 0 where b <= c, else ln(c/C(s)) = 0, C = e^(-|x|/2)
// - B (the smaller of the two is the one known to a few u of itself, the
// other to u of the limit only); both increase in s, and their logarithms
// are close to linear in the far tails where B or C falls like
// e^(-x^2/(2s^2)) or e^(-s^2/8). Halley's method from the first guesses
// below takes 2 to 5 pricings (7 at most on the benchmark's grid of 11,828
// options), besides the one at the inflection point. The quotient inside
// the logarithm rounds once (u), not ln B - ln b, whose rounding at |ln b| ~
// 700 would swamp the difference. A step that leaves the bracket is
// replaced by Newton's, then by bisection (geometric where the bracket
// spans decades), so the search always ends: a bracket of doubles shrinks
// to adjacent ends in at most 2 x 64 halvings.

#include "pricing/exact_implied_volatility.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "pricing/elementary_functions.h"
#include "pricing/exact_terms.h"
#include "pricing/float_environment.h"

namespace tavrix {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kInverseSqrtTwoPi = 0x1.9884533d43651p-2;

bool Finite(double v) { return v - v == 0; }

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

// The total volatility whose normalised value out of the money is b, its
// complement c, for x = -|x| <= 0 (a double-double), 0 < b and 0 < c.
double TotalVolatilityOf(detail::DoubleDouble x, double b, double c)
{
    const double absX = -x.high;
    const double limit = detail::OutsideLimit(x);
    const double squaredX = absX * absX;
    const double inflection = std::sqrt(2 * absX);
    const detail::NormalisedValue atInflection = absX > 0
                                                     ? detail::NormalisedOutOfTheMoney(x, {inflection, 0.0}, 1.0, limit)
                                                     : detail::NormalisedValue{0.0, 1.0, 1.0};
    const bool lower = absX > 0 && b <= atInflection.value;
    double lo = lower ? 0.0 : inflection;
    double hi = lower ? inflection : kInfinity;

    // First guesses: B(s) ~ B(s_c) e^(-(x^2/2)(1/s^2 - 1/s_c^2)) below the
    // inflection point, C(s) ~ C(s_c) e^(-(s^2 - s_c^2)/8) above it, or the
    // tangent at s_c (where the slope is largest, so the root lies beyond
    // it) where b is below the tail's reach.
    double s;
    if (lower) {
        const double fall = Log(atInflection.value / b);
        s = 1 / std::sqrt(1 / (inflection * inflection) + 2 * fall / squaredX);
    } else {
        const double tail = std::sqrt(inflection * inflection + 8 * Log(atInflection.complement / c));
        const double slope = atInflection.density * kInverseSqrtTwoPi;
        const double tangent = inflection + (b - atInflection.value) / slope;
        const double total = atInflection.value + atInflection.complement;
        s = c > 0.3 * total && tangent > inflection ? tangent : tail;
    }
    if (!(s > lo && s < hi))
        s = Between(lo, hi);

    // The objective on B where b is the smaller of b and c, on C where c
    // is: each known to a few u of itself, the other only to u of the limit.
    const bool onValue = b <= c;
    bool last = false;
    for (int step = 0; step < 256; ++step) {
        const detail::NormalisedValue v = detail::NormalisedOutOfTheMoney(x, {s, 0.0}, 1.0, limit);
        const double value = onValue ? v.value : v.complement;
        // The objective, increasing in s, and its first two derivatives.
        const double f = onValue ? Log(value / b) : Log(c / value);
        if (f == 0)
            return s;
        if (f < 0)
            lo = s;
        else if (f > 0)
            hi = s;
        else
            return kNaN;  // NaN from the pricer: no volatility to give
        const double slope = v.density * kInverseSqrtTwoPi;
        const double f1 = slope / value;
        const double curvature = slope * (squaredX / (s * s * s) - s / 4);
        const double f2 = onValue ? curvature / value - f1 * f1 : curvature / value + f1 * f1;
        const double newton = -f / f1;
        const double correction = 1 + newton * f2 / (2 * f1);
        const double halley = correction > 0.5 && correction < 2 ? newton / correction : newton;
        // Halley's step; where it leaves the bracket, Newton's (which on a
        // concave or convex stretch lands on the root's near side, not
        // beyond the bracket); where that does too, bisection.
        double next = s + halley;
        if (!(next > lo && next < hi))
            next = s + newton;
        // A step this small leaves an error of the order of its cube (and
        // the pricing's noise): done, even where it rounds to s itself or
        // to an end of the bracket.
        if (std::fabs(next - s) <= 0x1p-24 * s && next >= lo && next <= hi)
            return next;
        // After 64 steps (never reached in the tests, where the steps
        // settle in a handful), bisection alone: it ends below.
        if (!(next > lo && next < hi) || step >= 64) {
            // Out of the bracket: bisect, unless it is down to adjacent
            // doubles.
            const double middle = Between(lo, hi);
            if (middle <= lo || middle >= hi)
                return f < 0 ? hi : lo;
            s = middle;
            last = false;
            continue;
        }
        // After a step below 2^-12, one more: its error is below 2^-36.
        if (last)
            return next;
        last = std::fabs(next - s) <= 0x1p-12 * s;
        s = next;
    }
    // Unreachable: 64 steps, then at most some 11 geometric halvings from
    // the widest bracket to a factor of 4 and 53 arithmetic ones to
    // adjacent doubles. Were it reached, no value rather than a wrong one.
    return kNaN;
}

}  // namespace

static ExactVolatility ExactImpliedVolatilityInOurEnvironment(const ImpliedVolatilityRequest& request)
{
    const bool valid = request.spot > 0 && request.spot < kInfinity && request.strike > 0 &&
                       request.strike < kInfinity && request.days > 0 && request.days < kInfinity &&
                       Finite(request.ratePercent) && Finite(request.dividendPercent) &&
                       !std::isnan(request.marketPrice);
    if (!valid)
        return {kNaN, RangeStatus::aboveRange};
    const detail::ExactTerms terms = detail::ExactTermsOf(request);
    if (!Finite(terms.scale) || !(terms.scale > 0) || !Finite(terms.x.high))
        return {kNaN, RangeStatus::aboveRange};

    // The bounds as ExactPrice gives them: the intrinsic value, and that
    // plus the limit of the option out of the money.
    const bool callOut = terms.x.high < 0 || (terms.x.high == 0 && !terms.put);
    const detail::DoubleDouble x = terms.x.high <= 0 ? terms.x : detail::DoubleDouble{-terms.x.high, -terms.x.low};
    const bool inTheMoney = callOut == terms.put && terms.x.high != 0;
    const double normalisedIntrinsic = inTheMoney ? std::fabs(detail::TwoSinhHalf(terms.x)) : 0.0;
    const double lowest = terms.scale * normalisedIntrinsic;
    const double outsideLimit = detail::ExpOf({x.high / 2, x.low / 2});
    const double highest = lowest + terms.scale * outsideLimit;
    const double price = request.marketPrice;
    if (price <= lowest)
        return {price == lowest ? 0.0 : kNaN, RangeStatus::belowRange};
    if (price >= highest)
        return {price == highest ? kInfinity : kNaN, RangeStatus::aboveRange};

    const double p = price / terms.scale;
    const double b = p - normalisedIntrinsic;
    const double ownLimit = inTheMoney ? detail::ExpOf({-x.high / 2, -x.low / 2}) : outsideLimit;
    const double c = ownLimit - p;
    if (!(b > 0))
        return {0.0, RangeStatus::belowRange};
    if (!(c > 0))
        return {kInfinity, RangeStatus::aboveRange};

    const double s = TotalVolatilityOf(x, b, c);
    if (std::isnan(s))
        return {kNaN, RangeStatus::aboveRange};
    // sigma = s / sqrt(T), sqrt(T) a double-double: s / high (1 - low/high).
    const double quotient = s / terms.sqrtT.high;
    const double sigma = quotient - quotient * (terms.sqrtT.low / terms.sqrtT.high);
    return {sigma * 100, RangeStatus::ok};
}

static void ExactImpliedVolatilitiesInOurEnvironment(std::span<const ImpliedVolatilityRequest> requests,
                                                     std::span<double> results, std::span<RangeStatus> statuses)
{
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const ExactVolatility v = ExactImpliedVolatility(requests[i]);
        results[i] = v.volatilityPercent;
        statuses[i] = v.status;
    }
}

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

}  // namespace tavrix
