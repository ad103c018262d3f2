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
// How far from the root a volatility Newton's method priced may stand and
// still serve as an end of the band: inside the bisection's last cells
// (100 / 2^17 = 7.6e-4), so that the band seldom holds more than a midpoint.
constexpr double kNeighbourReach = 5e-4;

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
inline double PriceAndSlopeAt(const VolatilityFreeTerms& option, double sigma, double& slope, double& curvature)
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
    // The second derivative relative to the first, as the exact normal's
    // price has it (d1 d2 / sigma): near enough for Halley's correction.
    curvature = d.d1 * d.d2 / sigma;
    return put ? PutPrice(option, call) : call;
}

// Pricings of the full bisection, known from its result: 18 when the first
// comparison lowered the upper bound to the first guess, 20 otherwise.
int BisectionPricings(double result) { return result < kSearchFirstGuess ? kSearchStepsDown : kSearchStepsUp; }

// Where the proof of replayed_search.h applies: finite, positive terms of
// moderate size, at most a hundred years, and a rho within kRhoBound of 1.
// Returns the s above which the price is monotone (s_mono), or a negative
// number outside the domain. For terms built from the inputs
// (VolatilityFreeTermsWith), rho is within kRhoBound of 1 by construction
// (replayed_search.h, part 2), so only the domain is checked.
inline double MonotoneFrom(const VolatilityFreeTerms& o, double marketPrice, bool builtFromInputs)
{
    const double S = o.discountedSpot, K = o.discountedStrike;
    const bool inDomain = marketPrice > 0 && marketPrice < 1e150 && S >= 1e-150 && S <= 1e150 && K >= 1e-150 &&
                          K <= 1e150 && o.t > 0 && o.t <= 100 && o.sqrtT > 0 && std::fabs(o.logMoneyness) <= 50 &&
                          std::fabs(o.r * o.t) <= 50;  // false for any NaN
    if (!inDomain)
        return -1;
    const double rt = std::fabs(o.r) * o.t;
    if (!builtFromInputs) {
        // rho without its v^2 term, as computed, and how far that can be
        // from the real one (replayed_search.h, part 2).
        const double rho = K / S * ExpInline(o.logMoneyness + o.r * o.t);
        const double relative = 3.51 * kU + 1.01 * kU * (2 * rt + std::fabs(o.logMoneyness)) + 27 * kU * o.t;
        const double delta = std::fabs(rho - 1) + 1.01 * relative * (1 + std::fabs(rho - 1));
        if (!(delta <= kRhoBound))
            return -1;
    }
    return std::sqrt(2.5 * kRhoBound * (std::fabs(o.logMoneyness) + rt)) * 1.001;
}

// Bands of growing width around the root, from the given half-width, priced
// at both ends, until one certifies (or `attempts` did not).
template <bool put>
bool CertifyByWidths(const VolatilityFreeTerms& option, double marketPrice, double sMono, double root, double width,
                     int attempts, ReplayBand& band, int& pricings)
{
    for (int attempt = 0; attempt < attempts; ++attempt, width *= 64) {
        const double a = root - width, b = root + width;
        if (!(a > kSearchLowestResult && b < kSearchHighest))
            return false;
        const double priceA = PriceAt<put>(option, a);
        const double priceB = PriceAt<put>(option, b);
        pricings += 2;
        if (Certify(option, marketPrice, sMono, a, b, priceA, priceB, band))
            return true;
    }
    return false;
}

template <bool put, bool counting>
double Replay(const VolatilityFreeTerms& option, double marketPrice, bool builtFromInputs, ReplayCount& count)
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

    const ReplayStart start = ReplayStartOf(option, marketPrice, put, builtFromInputs);
    if (!start.ok)
        return fallBack();
    const double floor = start.floor, cap = start.cap;
    double sigma = start.sigma;
    double lo = kSearchLowest, hi = kSearchHighest;
    double slope = 0, step = 0;
    // The prices at lo and hi once Newton's method has priced there.
    double loPrice = NAN, hiPrice = NAN;
    bool converged = false;
    for (int i = 0; i < 40; ++i) {
        double curvature;
        const double model = PriceAndSlopeAt<put>(option, sigma, slope, curvature);
        ++pricings;
        const double gap = model - marketPrice;
        if (gap == 0) {
            step = 0;
            converged = true;
            break;
        }
        if (gap < 0) {
            lo = sigma;
            loPrice = model;
        } else {
            hi = sigma;
            hiPrice = model;
        }
        // From above the root, where the price is convex (out of the money,
        // or little time value left), plain Newton creeps down; there the
        // time value P - floor behaves like e^(-m^2 / (2 t sigma^2)), so the
        // step is Newton's on ln(P - floor) as a function of 1/sigma^2,
        // nearly linear there.
        double next = sigma - gap / slope;
        const bool near = std::fabs(sigma - next) < 0.05 * sigma;
        // Close to the root, Halley's step (Newton's corrected for the
        // curvature), kept to a moderate correction.
        if (near) {
            double correction = 1 - 0.5 * (gap / slope) * curvature;
            correction = correction < 0.5 ? 0.5 : (correction > 2 ? 2 : correction);
            next = sigma - gap / slope / correction;
        }
        if (!near && gap > 0 && model > floor) {
            const double timeValue = model - floor;
            const double y = 1 / (sigma * sigma) + std::log(timeValue / (marketPrice - floor)) * 2 * timeValue /
                                                       (slope * sigma * sigma * sigma);
            next = 1 / std::sqrt(y);
        }
        // From below, where the price is concave and flattens towards its
        // cap, cap - P behaves like e^(-sigma^2 t / 8): the step is Newton's
        // on ln(cap - P) as a function of sigma^2.
        if (!near && gap < 0 && model < cap) {
            const double room = cap - model;
            const double z = sigma * sigma + std::log(room / (cap - marketPrice)) * room * 2 * sigma / slope;
            next = std::sqrt(z);
        }
        if (!(next > lo && next < hi))  // NaN too
            next = (lo + hi) * 0.5;
        step = next - sigma;
        sigma = next;
        if (std::fabs(step) <= kRootStep * sigma) {
            converged = true;
            break;
        }
    }
    if (!converged || !(slope > 0))
        return fallBack();
    const double root = sigma;

    // The certificate. The volatilities Newton's method priced nearest the
    // root on either side (lo and hi) are ends of a band as they are
    // (pricings at doubles like any others), if they stand no nearer the
    // root than a quarter of BandWidth (nearer, their margins seldom hold
    // the error bound; Certify checks that they do) and no farther than
    // kNeighbourReach. With
    // both, nothing more is priced; with one, only the other end, as far
    // on the other side as BandWidth says. Where that does not certify,
    // bands around the root are priced at both ends, widened if too narrow.
    ReplayBand band;
    bool certified = false;
    const double width = BandWidth(option, root, step, slope);
    const bool nearLo = !std::isnan(loPrice) && root - lo >= 0.25 * width && root - lo <= kNeighbourReach;
    const bool nearHi = !std::isnan(hiPrice) && hi - root >= 0.25 * width && hi - root <= kNeighbourReach;
    if (nearLo && nearHi) {
        certified = Certify(option, marketPrice, start.sMono, lo, hi, loPrice, hiPrice, band);
    } else if (nearLo || nearHi) {
        const double other = nearLo ? root + width : root - width;
        const double priceOther = PriceAt<put>(option, other);
        ++pricings;
        certified = nearLo ? Certify(option, marketPrice, start.sMono, lo, other, loPrice, priceOther, band)
                           : Certify(option, marketPrice, start.sMono, other, hi, priceOther, hiPrice, band);
    }
    if (!certified)
        certified = CertifyByWidths<put>(option, marketPrice, start.sMono, root, width, 3, band, pricings);
    if (!certified)
        return fallBack();
    const double result = FinishReplay(option, marketPrice, put, band, pricings);
    if constexpr (counting) {
        count.pricings += pricings;
        ++count.results;
    }
    return result;
}

template <bool put>
double FinishWith(const VolatilityFreeTerms& option, double marketPrice, const ReplayBand& band, int& pricings)
{
    const double a = band.a, b = band.b, lowestSkipped = band.lowestSkipped;
    // The bisection's own steps, as FullBisection takes them. Its first
    // step, at the first guess, leaves [0, 100] or [100, 500]; every later
    // midpoint is then a multiple of cell = width / 2^n past its low end, n
    // the steps left (17 or 19), and the result is the middle of the cell
    // the path ends in. If a and b lie inside one cell, no midpoint the
    // path visits lies between them: every step is certain and the result
    // is that cell's middle, provided the lowest midpoint the path can take
    // upward is not below lowestSkipped. That is at least b / 2 from
    // [0, 100] (the path only comes down until its first midpoint at or
    // below a, half of one at or above b) and above 100 from [100, 500].
    // All of these are short dyadic fractions: every sum and product here
    // is exact.
    {
        const bool firstDown = kSearchFirstGuess >= b;
        const bool firstUp = kSearchFirstGuess <= a && kSearchFirstGuess >= lowestSkipped;
        if (firstDown || firstUp) {
            const double low = firstDown ? kSearchLowest : kSearchFirstGuess;
            const double cell = firstDown ? (kSearchFirstGuess - kSearchLowest) / detail::TwoToThe(kSearchStepsDown - 1)
                                          : (kSearchHighest - kSearchFirstGuess) / detail::TwoToThe(kSearchStepsUp - 1);
            const double lowestUp = firstDown ? a * 0.5 : kSearchFirstGuess;
            // k is checked below with exact operations, so 1 / cell need not be exact.
            const double k = std::floor((a - low) * (1 / cell));
            const double from = low + k * cell;
            if (k >= 0 && from <= a && b < from + cell && lowestSkipped <= lowestUp) {
                return from + 0.5 * cell;
            }
        }
    }
    double lo = kSearchLowest, hi = kSearchHighest, sigma = kSearchFirstGuess;
    // Each step's direction is picked by selects, not branches: outside the
    // band it is as unpredictable as the bisection's own, and a branch
    // would be guessed wrong every other step. Only a step inside the band,
    // rare, branches to price.
    for (;;) {
        bool down = sigma >= b;
        const bool certain = down || (sigma <= a && sigma >= lowestSkipped);
        if (!certain) [[unlikely]] {
            ++pricings;
            down = marketPrice < PriceAt<put>(option, sigma);
        }
        const double bound = down ? lo : hi;
        const double width = std::fabs(sigma - bound);
        lo = down ? lo : sigma;
        hi = down ? sigma : hi;
        sigma = (sigma + bound) * 0.5;
        if (width < kSearchStopWidth)
            return sigma;
    }
}

}  // namespace

ReplayStart ReplayStartOf(const VolatilityFreeTerms& option, double marketPrice, bool put, bool builtFromInputs)
{
    ReplayStart start{};
    start.sMono = MonotoneFrom(option, marketPrice, builtFromInputs);
    const double S = option.discountedSpot, K = option.discountedStrike;
    const double parity = S - K;
    start.floor = put ? (parity < 0 ? -parity : 0.0) : (parity > 0 ? parity : 0.0);
    start.cap = put ? K : S;
    // A market price at or below the price at no volatility, or at or above
    // the cap, has no root the certificate could stand on: the search ends
    // on a flat price or at an end of the bracket.
    // Nor, in practice, one within a few error bounds of either: a band's
    // margins could not hold the bound, and Newton's steps there would be
    // wasted (this only saves time; the full bisection is right anywhere).
    const double flat = 4 * PricingErrorBoundOf(option).ec;
    start.ok = (start.sMono >= 0) & (marketPrice - start.floor > flat) & (start.cap - marketPrice > flat);
    // Newton's method starts from the quadratic approximation of the call
    // price near the money (Corrado and Miller, 1996: C ~ (S - K)/2 +
    // s (S + K) / sqrt(8 pi) + ..., solved for s = sigma sqrt(t), the put by
    // parity), or from the price's inflection point sqrt(2 |m| / t),
    // m = L + r t, where that has no real solution.
    const double m = option.logMoneyness + option.r * option.t;
    const double call = put ? marketPrice + (S - K) : marketPrice;
    const double half = call - 0.5 * (S - K);
    const double discriminant = half * half - (S - K) * (S - K) * 0.31830988618379067;  // 1/pi
    // Both guesses are worked out and one is picked by a select, not a
    // branch: calls and puts, in and out of the money, come mixed, and a
    // branch would be guessed wrong often.
    const double nearMoney = 250.66282746310002 * (half + std::sqrt(discriminant >= 0 ? discriminant : 0.0)) /
                             ((S + K) * option.sqrtT);  // 100 sqrt(2 pi)
    const double inflection = 100 * std::sqrt(2 * std::fabs(m) / option.t);
    double sigma = (discriminant >= 0) & (half > 0) ? nearMoney : inflection;
    sigma = sigma >= 0.5 ? sigma : 0.5;  // NaN too
    sigma = sigma <= 400 ? sigma : 400;
    start.sigma = sigma;
    return start;
}

double BandWidth(const VolatilityFreeTerms& option, double root, double step, double slope)
{
    // The last step is Halley's (it is taken wherever Newton's would be
    // below 5 % of the volatility, and a last step is below kRootStep of it,
    // at most twice Newton's), whose error after a step of h is of the order
    // of h^3 / sigma^2 where the price is not too curved, and the band must
    // hold a few times the error bound's worth of price; a band too narrow
    // is widened. (Only the number of pricings depends on this guess:
    // Certify proves whatever band it is given.)
    const PricingErrorBound e = PricingErrorBoundOf(option);
    return std::fabs(step * step * step) / (root * root) + 8 * e.At(root / 100 * option.sqrtT) / slope + 1e-12 * root;
}

bool Certify(const VolatilityFreeTerms& option, double marketPrice, double sMono, double a, double b, double priceA,
             double priceB, ReplayBand& band)
{
    // replayed_search.h, part 4.
    // (The few roundings of these bounds are far inside the factors 0.999
    // and 1.001.)
    const PricingErrorBound e = PricingErrorBoundOf(option);
    const double toS = option.sqrtT * 0.01;  // s per percentage point
    const double sTop = kSearchHighest * toS * 1.001;
    const double sA = a * toS, sB = b * toS;
    // Below a: marketPrice - P(a) - E(a) must hold E(m) = Ea/s + Eb s + Ec
    // for every skipped s in [sLow, sA].
    const double roomBelow = 0.999 * (marketPrice - priceA) - e.ea / sA - 2 * (e.eb * sA + e.ec);
    // Above b: P(b) - E(b) - marketPrice must hold E(m) for s in [sB, sTop].
    const double roomAbove = 0.999 * (priceB - marketPrice) - 2 * (e.ea / sB + e.ec) - e.eb * (sB + sTop);
    if (!(roomBelow > 0 && roomAbove > 0 && sB >= sMono && a > kSearchLowestResult && b < kSearchHighest))
        return false;
    double sLow = 1.001 * e.ea / roomBelow;
    if (sLow < sMono)
        sLow = sMono;
    band = {a, b, 1.001 * sLow / toS};
    return true;
}

bool CertifyAround(const VolatilityFreeTerms& option, double marketPrice, bool put, double sMono, double root,
                   double width, int attempts, ReplayBand& band, int& pricings)
{
    return put ? CertifyByWidths<true>(option, marketPrice, sMono, root, width, attempts, band, pricings)
               : CertifyByWidths<false>(option, marketPrice, sMono, root, width, attempts, band, pricings);
}

double FinishReplay(const VolatilityFreeTerms& option, double marketPrice, bool put, const ReplayBand& band,
                    int& pricings)
{
    return put ? FinishWith<true>(option, marketPrice, band, pricings)
               : FinishWith<false>(option, marketPrice, band, pricings);
}

namespace {
}  // namespace

PricingErrorBound PricingErrorBoundOf(const VolatilityFreeTerms& o)
{
    // Rounded up by a few ulps here and there, well inside the slack of the
    // constants of (E).
    const double size = (o.discountedSpot + o.discountedStrike) * (1 + 8 * kU);
    const double spread = std::fabs(o.logMoneyness) + std::fabs(o.r) * o.t;
    return {8 * kU * size * spread * (1 + 8 * kU), 12 * kU * size, size * (80 * kU + kNormalJump)};
}

double ReplayedSearch(const VolatilityFreeTerms& option, double marketPrice, bool put, bool builtFromInputs)
{
    ReplayCount unused;
    return put ? Replay<true, false>(option, marketPrice, builtFromInputs, unused)
               : Replay<false, false>(option, marketPrice, builtFromInputs, unused);
}

double ReplayedSearchCounted(const VolatilityFreeTerms& option, double marketPrice, bool put, ReplayCount& count,
                             bool builtFromInputs)
{
    return put ? Replay<true, true>(option, marketPrice, builtFromInputs, count)
               : Replay<false, true>(option, marketPrice, builtFromInputs, count);
}

}  // namespace tavrix::detail
