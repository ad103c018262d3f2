// The replayed search: a root of the pricing by Newton's method, a
// certificate around it, and the bisection's own steps, priced only inside
// the certificate's band. The proof that the unpriced steps go the way the
// priced ones would is in replayed_search.h.

#include "pricing/replayed_search.h"

#include <cmath>

#include "pricing/black_scholes_steps.h"
#include "pricing/elementary_functions.h"
#include "pricing/search_bracket.h"

namespace tavrix::detail {

namespace {

constexpr double kU = 0x1p-53;

// The model price at sigma, operation for operation the bisection's (the
// cumulative normal is CumulativeNormalWith's steps, spelled out so that its
// exponential is at hand for the slope), so the same double.
template <bool put>
[[gnu::always_inline]] inline double PriceAt(const VolatilityFreeTerms& option, double sigma)
{
    const NormalArguments<double> d = NormalArgumentsAt(option, sigma);
    const double n1 = CumulativeNormalInline(d.d1);
    const double n2 = CumulativeNormalInline(d.d2);
    const double call = CallPrice(option, n1, n2);
    return put ? PutPrice(option, call) : call;
}

// Q(k) of replayed_search.h: N~'(x) = c e^(-x^2/2) Q(k).
inline double SlopeFactor(double k)
{
    const double overK = (((kNormalB5 * k + kNormalB4) * k + kNormalB3) * k + kNormalB2) * k + kNormalB1;
    const double derivative =
        (((5 * kNormalB5 * k + 4 * kNormalB4) * k + 3 * kNormalB3) * k + 2 * kNormalB2) * k + kNormalB1;
    return (1 - k) * overK / kNormalP + kNormalP * k * k * derivative;
}

// The model price at sigma, the same double as PriceAt, and its derivative
// in sigma (per percentage point) for Newton's method: the true slope of the
// approximate normal's price, from dd1/dv = -d2/v and dd2/dv = -d1/v. Only
// its accuracy, not its bits, matters: it steers the root, not the result.
template <bool put>
inline double PriceAndSlopeAt(const VolatilityFreeTerms& option, double sigma, double& slope)
{
    const NormalArguments<double> d = NormalArgumentsAt(option, sigma);
    const NormalBeforeExp<double> s1 = StartNormal(d.d1);
    const NormalBeforeExp<double> s2 = StartNormal(d.d2);
    const double e1 = ExpInline(s1.exponent);
    const double e2 = ExpInline(s2.exponent);
    const double n1 = FinishNormal(s1, e1);
    const double n2 = FinishNormal(s2, e2);
    const double call = CallPrice(option, n1, n2);
    const double slope1 = e1 * kNormalDensityScale * SlopeFactor(s1.k);
    const double slope2 = e2 * kNormalDensityScale * SlopeFactor(s2.k);
    slope = (option.discountedStrike * slope2 * d.d1 - option.discountedSpot * slope1 * d.d2) / sigma;
    return put ? PutPrice(option, call) : call;
}

// Pricings of the full bisection, known from its result: 18 when the first
// comparison lowered the upper bound to the first guess, 20 otherwise.
int BisectionPricings(double result) { return result < kSearchFirstGuess ? kSearchStepsDown : kSearchStepsUp; }

// Where the proof of replayed_search.h applies: finite, positive terms of
// moderate size, at most a hundred years, and a rho within kRhoBound of 1.
// Returns the s above which the price is monotone (s_mono), or a negative
// number outside the domain.
inline double MonotoneFrom(const VolatilityFreeTerms& o, double marketPrice)
{
    const double S = o.discountedSpot, K = o.discountedStrike;
    const bool inDomain = marketPrice > 0 && marketPrice < 1e150 && S >= 1e-150 && S <= 1e150 && K >= 1e-150 &&
                          K <= 1e150 && o.t > 0 && o.t <= 100 && o.sqrtT > 0 && std::fabs(o.logMoneyness) <= 50 &&
                          std::fabs(o.r * o.t) <= 50;  // false for any NaN
    if (!inDomain)
        return -1;
    const double rt = std::fabs(o.r) * o.t;
    const double logRatio = tavrix::Log(K / S);
    const double lambda = logRatio + o.logMoneyness + o.r * o.t;
    const double bound =
        std::fabs(lambda) + 2 * kU + 3.03 * kU * (std::fabs(logRatio) + std::fabs(o.logMoneyness) + rt) + 27 * kU * o.t;
    if (!(bound <= kRhoBound))
        return -1;
    const double delta = 1.0000001 * kRhoBound;
    return std::sqrt(2.5 * delta * (std::fabs(o.logMoneyness) + rt)) * 1.001;
}

template <bool put, bool counting>
double Replay(const VolatilityFreeTerms& option, double marketPrice, ReplayCount& count)
{
    int pricings = 0;
    auto fallBack = [&]() {
        const double result = FullBisection(option, marketPrice, put);
        if constexpr (counting) {
            count.pricings += pricings + BisectionPricings(result);
            ++count.fallbacks;
            ++count.results;
        }
        return result;
    };

    const double sMono = MonotoneFrom(option, marketPrice);
    if (sMono < 0)
        return fallBack();

    // The root: Newton's method on the pricing from the price's inflection
    // point sqrt(2 |m| / t), m = L + r t (from there it approaches the root
    // from one side for the exact normal), kept inside the bracket of what
    // the prices so far have shown, halving it where a step would leave it.
    const double m = option.logMoneyness + option.r * option.t;
    double sigma = 100 * std::sqrt(2 * std::fabs(m) / option.t);
    if (!(sigma >= 0.5))
        sigma = 0.5;
    if (!(sigma <= 400))
        sigma = 400;
    double lo = kSearchLowest, hi = kSearchHighest;
    double slope = 0, step = 0;
    const double parity = option.discountedSpot - option.discountedStrike;
    const double floor = put ? (parity < 0 ? -parity : 0.0) : (parity > 0 ? parity : 0.0);
    const double cap = put ? option.discountedStrike : option.discountedSpot;
    // A market price at or below the price at no volatility, or at or above
    // the cap, has no root the certificate could stand on: the search ends
    // on a flat price or at an end of the bracket.
    if (!(marketPrice > floor && marketPrice < cap))
        return fallBack();
    bool converged = false;
    for (int i = 0; i < 40; ++i) {
        const double model = PriceAndSlopeAt<put>(option, sigma, slope);
        ++pricings;
        const double gap = model - marketPrice;
        if (gap == 0) {
            step = 0;
            converged = true;
            break;
        }
        if (gap < 0)
            lo = sigma;
        else
            hi = sigma;
        // From above the root, where the price is convex (out of the money,
        // or little time value left), plain Newton creeps down; there the
        // time value P - floor behaves like e^(-m^2 / (2 t sigma^2)), so the
        // step is Newton's on ln(P - floor) as a function of 1/sigma^2,
        // nearly linear there. floor is the price at no volatility on the
        // discounted terms.
        double next = sigma - gap / slope;
        if (gap > 0 && model > floor && marketPrice > floor) {
            const double timeValue = model - floor;
            const double y = 1 / (sigma * sigma) +
                             std::log(timeValue / (marketPrice - floor)) * 2 * timeValue / (slope * sigma * sigma * sigma);
            next = 1 / std::sqrt(y);
        }
        // From below, where the price is concave and flattens towards its
        // cap (the spot for a call, the strike for a put), cap - P behaves
        // like e^(-sigma^2 t / 8): the step is Newton's on ln(cap - P) as a
        // function of sigma^2.
        if (gap < 0 && model < cap && marketPrice < cap) {
            const double room = cap - model;
            const double z = sigma * sigma + std::log(room / (cap - marketPrice)) * room * 2 * sigma / slope;
            next = std::sqrt(z);
        }
        if (!(next > lo && next < hi))  // NaN too
            next = (lo + hi) * 0.5;
        step = next - sigma;
        sigma = next;
        if (std::fabs(step) <= 1e-7 * sigma) {
            converged = true;
            break;
        }
    }
    if (!converged || !(slope > 0))
        return fallBack();
    const double root = sigma;

    // The certificate: a band [a, b] around the root, priced at its ends,
    // whose margins the error bound fits in (replayed_search.h, part 4).
    const PricingErrorBound e = PricingErrorBoundOf(option);
    const double T = option.sqrtT;
    const double sTop = kSearchHighest / 100 * T * 1.001;
    // Newton's error after a step of h is of the order of h^2 / sigma where
    // the price is not too curved; the band is widened if that is not enough.
    double width = 16 * step * step / root + 8 * e.At(root / 100 * T) / slope + 1e-12 * root;
    double a = 0, b = 0, lowestSkipped = 0;
    bool certified = false;
    for (int attempt = 0; attempt < 3 && !certified; ++attempt, width *= 64) {
        a = root - width;
        b = root + width;
        if (!(a > kSearchLowestResult && b < kSearchHighest))
            break;
        const double priceA = PriceAt<put>(option, a);
        const double priceB = PriceAt<put>(option, b);
        pricings += 2;
        const double sA = a / 100 * T, sB = b / 100 * T;
        // Below a: marketPrice - P(a) - E(a) must hold E(m) = Ea/s + Eb s + Ec
        // for every skipped s in [sLow, sA].
        const double roomBelow = 0.999 * (marketPrice - priceA) - e.At(sA) - e.ec - e.eb * sA;
        // Above b: P(b) - E(b) - marketPrice must hold E(m) for s in [sB, sTop].
        const double roomAbove = 0.999 * (priceB - marketPrice) - e.At(sB) - e.ec - e.ea / sB - e.eb * sTop;
        if (!(roomBelow > 0 && roomAbove > 0 && sB >= sMono))
            continue;
        double sLow = 1.001 * e.ea / roomBelow;
        if (sLow < sMono)
            sLow = sMono;
        lowestSkipped = 1.001 * sLow * 100 / T;
        certified = true;
    }
    if (!certified)
        return fallBack();

    // The bisection's own steps, as FullBisection takes them.
    lo = kSearchLowest;
    hi = kSearchHighest;
    sigma = kSearchFirstGuess;
    for (;;) {
        bool down;
        if (sigma >= b) {
            down = true;
        } else if (sigma <= a && sigma >= lowestSkipped) {
            down = false;
        } else {
            ++pricings;
            down = marketPrice < PriceAt<put>(option, sigma);
        }
        double width;
        if (down) {
            hi = sigma;
            width = std::fabs(sigma - lo);
            sigma = (sigma + lo) * 0.5;
        } else {
            lo = sigma;
            width = std::fabs(sigma - hi);
            sigma = (sigma + hi) * 0.5;
        }
        if (width < kSearchStopWidth) {
            if constexpr (counting) {
                count.pricings += pricings;
                ++count.results;
            }
            return sigma;
        }
    }
}

}  // namespace

PricingErrorBound PricingErrorBoundOf(const VolatilityFreeTerms& o)
{
    // Rounded up by a few ulps here and there, well inside the slack of the
    // constants of (E).
    const double size = (o.discountedSpot + o.discountedStrike) * (1 + 8 * kU);
    const double spread = std::fabs(o.logMoneyness) + std::fabs(o.r) * o.t;
    return {8 * kU * size * spread * (1 + 8 * kU), 12 * kU * size, size * (80 * kU + kNormalJump)};
}

double ReplayedSearch(const VolatilityFreeTerms& option, double marketPrice, bool put)
{
    ReplayCount unused;
    return put ? Replay<true, false>(option, marketPrice, unused) : Replay<false, false>(option, marketPrice, unused);
}

double ReplayedSearchCounted(const VolatilityFreeTerms& option, double marketPrice, bool put, ReplayCount& count)
{
    return put ? Replay<true, true>(option, marketPrice, count) : Replay<false, true>(option, marketPrice, count);
}

}  // namespace tavrix::detail
