// The range status: an option's values at the ends of the search's bracket
// and bounds on the pricer's rounding noise there, derived below.

#include "pricing/range_status.h"

#include <cmath>
#include <cstring>

#include "pricing/black_scholes.h"
#include "pricing/black_scholes_steps.h"
#include "pricing/float_environment.h"
#include "pricing/search_bracket.h"
#include "pricing/unguarded.h"

namespace tavrix {

namespace {

// The noise bound. A price of the pricer is computed as
//   call = fl(fl(A N1) - fl(B N2)),  put = fl(call + fl(B - A)),
// with A the discounted spot, B the discounted strike (the volatility-free
// terms, worked out once and the same at every volatility) and N1, N2 the
// computed cumulative normals at the computed d1 and d2. What it would be in
// exact arithmetic is A N(d1) - B N(d2), and the put that plus (B - A),
// with N the approximation of 26.2.17 on its double coefficients and an
// exact exponential. u = 2^-53 is the unit roundoff: each operation errs by
// at most u times its result (first order throughout; the constants below
// are rounded up by more than the second-order terms).
//
// The cumulative normal, N1 or N2 against N at the same argument x, a = |x|:
//  - k = 1 / (1 + p a): three roundings, relative error below (3 - k) u;
//  - the density e^(-a^2/2) c: -a a / 2 rounds once (relative u, which moves
//    the exponential by a^2/2 u), Exp is correctly rounded (u), the product
//    with c once (u): relative error below (2 + a^2/2) u;
//  - the polynomial by Horner's rule at the computed k: the error of each
//    of its ten operations carried through the later ones (a running error
//    bound over k in (0, 1]), and its slope times the error of k;
//  - the product tail = density poly once more (u).
//   Together, taken over a in [0, 40] in steps of 1/1000 (beyond 40 the
//   tail is 0), the error of tail is at most 8.65 u, largest at a = 0
//   (tail 0.5) and falling with the tail: below 2.7 u at a = 1, 0.4 u at
//   a = 2. Then 1 - tail rounds once, by at most u/2 since it lies in
//   [0.5, 1], and the complement 1 - (1 - tail) of a negative x is exact
//   (Sterbenz). So |N1 - N(d1)| and |N2 - N(d2)| are below
//   kNormalError = 10 u, whatever the argument.
// The call: A N1 and B N2 are off by A 10 u and B 10 u from A N(d1) and
// B N(d2), round once each (at most u A and u B, as N1, N2 <= 1), and their
// difference once (at most u |call| <= u (A + B)): in all below
//   (kNormalError + 2 u) (A + B).
// The put adds the rounding of B - A (u |B - A|) and of its sum with the
// call (u |put|, the put being at most B): u (|B - A| + B) more.
//
// That bounds the noise at every volatility, zero included, around the
// exact price at the d1 and d2 the pricer computes. Near zero volatility
// it is all the noise there is, as far as a price can tell: d1 and d2 run
// off to infinity, N1 and N2 to exactly 0 or 1, and the value is flat at
// A - B or 0 but for these roundings. (The rounding of d1 and d2
// themselves moves a price by N'(d) times its error, nothing where |d| is
// large; only at the money forward, ln(A/K) + rT near 0, does it show at
// small volatilities, where the value itself is about 0 and grows with the
// volatility, far below any price a market quotes.)
// At the top, d1 and d2 are moderate, and their own rounding moves the
// price too. With v = 5 exact and v^2/2 = 12.5 exact, X = (r + 12.5) t
// rounds twice (2 u |X|), lm + X once (u |lm + X|), s = 5 sqrt(t) once
// (u s), the quotient once, d2 = d1 - s once: |d1 error| <= 3 u |d1| +
// 2 u Y and |d2 error| <= 4 u |d2| + 4 u s + 2 u Y with Y = |X| / s. With
// N' <= phi (the density) + 2.6e-6, phi(d) <= 0.399 and phi(d) |d| <=
// 0.242, the price moves by at most
//   u [(A + B) (1 + 0.8 Y) + 1.6 B s]
// more: that is added to the top's bound.
constexpr double kUnitRoundoff = 0x1p-53;
constexpr double kNormalError = 10 * kUnitRoundoff;

// Noise of a price at any volatility, around the exact price at the
// computed d1 and d2.
double PricingNoise(const VolatilityFreeTerms& option, bool put)
{
    const double a = std::fabs(option.discountedSpot);
    const double b = std::fabs(option.discountedStrike);
    double noise = (kNormalError + 2 * kUnitRoundoff) * (a + b);
    if (put)
        noise += kUnitRoundoff * (std::fabs(b - a) + b);
    return noise;
}

// What the rounding of d1 and d2 adds at the top of the bracket.
double ArgumentNoiseAtTop(const VolatilityFreeTerms& option)
{
    const double a = std::fabs(option.discountedSpot);
    const double b = std::fabs(option.discountedStrike);
    const double v = kSearchHighest / 100;
    const double s = v * option.sqrtT;
    const double y = std::fabs((option.r + 0.5 * v * v) * option.t) / s;
    return kUnitRoundoff * ((a + b) * (1 + 0.8 * y) + 1.6 * b * s);
}

// An option's terms and its values at both ends of the bracket, for a call
// and a put alike.
struct BracketEnds {
    VolatilityFreeTerms terms;
    OptionValues lowest, highest;
};

BracketEnds EndsOf(const ImpliedVolatilityRequest& q)
{
    BracketEnds ends;
    ends.terms = detail::VolatilityFreeTermsUnguarded(q.strike, q.spot, q.days, q.ratePercent, q.dividendPercent);
    detail::PriceOptionsWith(detail::PricerFunctions{}, ends.lowest, ends.terms, kSearchLowest);
    detail::PriceOptionsWith(detail::PricerFunctions{}, ends.highest, ends.terms, kSearchHighest);
    return ends;
}

RangeLimits LimitsOf(const BracketEnds& ends, bool put)
{
    RangeLimits limits;
    limits.lowest = put ? ends.lowest.put : ends.lowest.call;
    // At zero volatility the pricer has no value when the discounted spot
    // equals the discounted strike exactly (d1 is 0 / 0); the option is then
    // worth nothing.
    if (std::isnan(limits.lowest))
        limits.lowest = 0.0;
    limits.highest = put ? ends.highest.put : ends.highest.call;
    limits.noiseLowest = PricingNoise(ends.terms, put);
    limits.noiseHighest = limits.noiseLowest + ArgumentNoiseAtTop(ends.terms);
    return limits;
}

// The status, for the public functions below, which set the environment.
RangeStatus StatusOf(double marketPrice, const RangeLimits& limits)
{
    if (marketPrice < limits.lowest)
        return RangeStatus::belowRange;
    // No value at the top (zero days with the spot at the strike, negative
    // days): the search ends at the top of its bracket, and so does this.
    if (std::isnan(limits.highest))
        return RangeStatus::aboveRange;
    if (marketPrice <= limits.lowest + limits.noiseLowest)
        return RangeStatus::belowRange;
    // A NaN price lands here, as it ends the search at the top too.
    if (!(marketPrice < limits.highest - limits.noiseHighest))
        return RangeStatus::aboveRange;
    return RangeStatus::ok;
}

}  // namespace

RangeLimits RangeLimitsOf(const ImpliedVolatilityRequest& request)
{
    return detail::InLibraryEnvironment([&] { return LimitsOf(EndsOf(request), request.put); });
}

RangeStatus RangeStatusOf(double marketPrice, const RangeLimits& limits)
{
    return detail::InLibraryEnvironment([&] { return StatusOf(marketPrice, limits); });
}

RangeStatus RangeStatusOf(const ImpliedVolatilityRequest& request)
{
    return detail::InLibraryEnvironment(
        [&] { return StatusOf(request.marketPrice, LimitsOf(EndsOf(request), request.put)); });
}

void RangeStatuses(std::span<const ImpliedVolatilityRequest> requests, std::span<RangeStatus> statuses)
{
    detail::InLibraryEnvironment([&] {
        BracketEnds ends;
        double key[5] = {};
        bool known = false;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const ImpliedVolatilityRequest& q = requests[i];
            // The same option as the last one (compared by their bits, so that
            // NaNs match too) keeps its pricing.
            const double option[5] = {q.strike, q.spot, q.days, q.ratePercent, q.dividendPercent};
            if (!known || std::memcmp(option, key, sizeof key) != 0) {
                ends = EndsOf(q);
                std::memcpy(key, option, sizeof key);
                known = true;
            }
            statuses[i] = StatusOf(q.marketPrice, LimitsOf(ends, q.put));
        }
    });
}

}  // namespace tavrix
