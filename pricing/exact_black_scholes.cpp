// Exact prices and greeks from the normalised value of exact_terms.h.

#include "pricing/exact_black_scholes.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "pricing/batch_variants.h"
#include "pricing/exact_terms.h"
#include "pricing/exact_terms_lanes.h"
#include "pricing/exp_lanes.h"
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

// The total volatility sigma sqrt(T) as a double-double.
[[gnu::always_inline]] inline detail::DoubleDouble TotalVolatility(detail::DoubleDouble sqrtT, double volatilityPercent)
{
    const double plain = (volatilityPercent / 100) * sqrtT.high;
    if (!(plain < 0x1p900))  // infinite (or NaN): no low part to carry
        return {plain, 0.0};
    return detail::Multiply(detail::TimesInverse(volatilityPercent, detail::kInverseHundred), sqrtT);
}

// Phi(high + low) for a double-double argument: Phi(high) + phi(high) low,
// the next term below low^2 |high| phi(high) / 2, far below 1 u.
double NormalCdfOf(detail::DoubleDouble d) { return NormalCdf(d.high) + NormalDensity(d.high) * d.low; }

// e^(-rT) for a rate in percent and T = days/365 from the double-double
// quotients and their product, so that the roundings of r and T (each u of
// rT, which reaches e^(-rT) as such) stay out of the exponent: within
// 1.5 u. Where the exponent is beyond 1000 (the factor 0 or infinite) or an
// input too large for the exact products, the plain product.
double DiscountOver(double days, double ratePercent)
{
    const double plain = -(ratePercent / 100) * (days / 365);
    if (!(std::fabs(plain) < 1000 && std::fabs(ratePercent) < 0x1p900 && days < 0x1p900))
        return detail::ExpUnguarded(plain);
    const detail::DoubleDouble exponent = detail::Multiply(detail::TimesInverse(-ratePercent, detail::kInverseHundred),
                                                           detail::TimesInverse(days, detail::kInverseDaysInYear));
    return detail::ExpUnguarded(exponent.high) * (1 + exponent.low);
}

// Options per block of the batch: enough independent options side by side
// for the processor to overlap their Horner sums and exponentials, which
// one option alone leaves waiting on each other, few enough for the stack.
constexpr int kBlock = 8;

// R(y) for each of the n doubles at y, in place, to the bit what
// ScaledTail gives: where all are on the polynomial pieces, their Horner
// sums in lockstep, the same operations one argument at a time.
template <int n>
[[gnu::always_inline]] inline void ScaledTailsInPlace(double* y)
{
    bool onPieces = true;
    for (int i = 0; i < n; ++i)
        onPieces &= y[i] >= 0 && y[i] < detail::kNormalReach;
    if (!onPieces) {
        for (int i = 0; i < n; ++i)
            y[i] = detail::ScaledTail(y[i]);
        return;
    }
    const double* pieces[n];
    double w[n], sum[n];
    for (int i = 0; i < n; ++i) {
        const detail::PieceOffset piece = detail::PieceOf(y[i]);
        pieces[i] = detail::kScaledTail[piece.k];
        w[i] = piece.w;
    }
    detail::PieceValues(pieces, w, sum);
    for (int i = 0; i < n; ++i)
        y[i] = sum[i];
}

// The greeks from one exponential of -E and the pricer's scale, where every
// intermediate below is a normal double (ScaledTailGreeks; the general form
// further down takes the other options).
//
// With h = x/s, t = s/2 and E = (h^2 + t^2)/2, d1 = h + t and d2 = h - t
// have d1^2/2 = E + x/2 and d2^2/2 = E - x/2 (h t = x/2). With the scale
// c = K e^(x/2 - rT) (exact_terms.h), S e^(-qT) = K e^(x - rT) = c e^(x/2)
// and K e^(-rT) = c e^(-x/2), so that
//   S e^(-qT) phi(d1) = K e^(-rT) phi(d2) = c e^(-E) / sqrt(2 pi),
//   S e^(-qT) Phi(-|d1|) = c e^(-E) R(|d1|),
//   K e^(-rT) Phi(-|d2|) = c e^(-E) R(|d2|),
// with the scaled tail R(y) = e^(y^2/2) Phi(-y) (normal_distribution.h),
// and on the other side of 0, S e^(-qT) Phi(|d1|) = S e^(-qT) - c e^(-E)
// R(|d1|), the same for d2. Every greek is one of these over S, or times T,
// r, q, sqrt(T) or the volatility: one Exp for e^(-E), one for e^(x/2), and
// the two R, where the closed form has two cumulative normals, a density and
// two discount factors, each with an exponential of its own.
//
// Accuracy (u = 2^-53, first order):
//  - E is a double-double from exact squares (h itself a double-double
//    quotient), as in NormalisedOutOfTheMoney: within some 2^-100 E of the
//    E of x and s as they come, which moves e^(-E) by less than 600 2^-100,
//    where e^(-h*h/2) in doubles would magnify the rounding of h by h^2.
//    The error of x itself (the logarithm's, exact_terms.h) reaches these
//    greeks as it reaches d1 and d2 in the closed form;
//  - e^(-(high + low)) f = Exp(-high) (f - f low) for |low| <= u high,
//    high < 600 (low^2 below 2^-88): 1.5 u beyond the error of f;
//  - c = K Exp(x/2 - rT) (1 + low): 2 u; e^(x/2) likewise 1.5 u, and
//    S e^(-qT) = c e^(x/2), K e^(-rT) = c / e^(x/2): 4 u, of which the 2 u
//    of c is shared with every term below;
//  - d1 = (h + t) + (h.low + t.low), rounded once where h + t cancels
//    (exactly then): within u |d1| and 2^-100 |h|. R(y) moves by y S(y) /
//    R(y) < 1 times the relative error of y (normal_distribution.cpp), so
//    R(|d1|) is within 2.3 u + 1 u; the term c e^(-E) R within
//    2 + 3.3 + 0.5 + 1.5 = 7.3 u (5.3 u apart from c's), the density term
//    c/sqrt(2 pi) e^(-E) within 4.5 u;
//  - the other side, D - T with T <= D/2 (Phi(-|d|) <= 1/2): c's 2 u stays
//    relative, the rest ((2 u D + 5.3 u T)/(D - T), at most 9.3 u where T =
//    D/2) and the subtraction's 0.5 u: 11.8 u;
//  - the greeks: delta that over S (12.3 u), rho times T over 100
//    (12.8 u), gamma the density term over S and over S s (6 u), vega times
//    sqrt(T) over 100 (5.5 u), theta a sum of these times r, q, sigma over
//    2 sqrt(T), within some 14 u of its largest term.
// The conditions keep it there: E + |x|/2 < 600, so that e^(-d1^2/2) and
// e^(-d2^2/2) are above 2^-866 and R (above 0.011 for |d| < 35) keeps the
// tails normal; S e^(-qT) and K e^(-rT) within 2^(+-120), so that their
// products with these and with e^(-E) are normal too and nothing overflows;
// s within 2^(+-500) and |x| < 1200, so that h^2 and t^2 cannot overflow.
//
// The greeks of m options side by side by the scaled tails above, in lanes
// that do the same operations each, so that an option's doubles do not
// depend on its neighbours: in lane i, ok[i] is 1 where the option is in
// the region above and greeks[i] its greeks, 0 elsewhere (greeks[i] then
// meaningless). The terms' and volatilities' lanes are taken as they are.
template <int m>
[[gnu::always_inline]] inline void ScaledTailGreeks(const detail::ExactTermsLanes<m>& terms, const double (&sHigh)[m],
                                                    const double (&sLow)[m], const double (&v)[m], double (&ok)[m],
                                                    OptionGreeks (&greeks)[m])
{
    // h, E, d1 and d2; the exponentials' arguments -E and x/2.
    double d1[m], d2[m], eLow[m], e[2 * m];
    for (int i = 0; i < m; ++i) {
        const detail::DoubleDouble x = {terms.xHigh[i], terms.xLow[i]};
        const double s = sHigh[i];
        detail::DoubleDouble h = detail::Divide(x, s);
        h = detail::Normalised(h.high, h.low - h.high * (sLow[i] / s));
        const double t = s / 2, tLow = sLow[i] / 2;
        const detail::DoubleDouble hh = detail::TwoProduct(h.high, h.high);
        const detail::DoubleDouble tt = detail::TwoProduct(t, t);
        const detail::DoubleDouble twiceE =
            detail::Add({hh.high, hh.low + 2 * h.high * h.low}, {tt.high, tt.low + 2 * t * tLow});
        const double eHigh = twiceE.high / 2;
        eLow[i] = twiceE.low / 2;
        d1[i] = (h.high + t) + (h.low + tLow);
        d2[i] = (h.high - t) + (h.low - tLow);
        const double magnitude = std::fabs(x.high);
        ok[i] = magnitude < 1200 && s >= 0x1p-500 && s <= 0x1p500 && eHigh + magnitude / 2 < 600 ? 1.0 : 0.0;
        e[i] = -eHigh;
        e[m + i] = x.high / 2;
    }
    detail::ExpsInPlace<2 * m>(e);
    // S e^(-qT), K e^(-rT), and the arguments of R: |d1| and |d2|, 0 in the
    // lanes outside the region (whose d may be anything).
    double discountedSpot[m], discountedStrike[m], y[2 * m];
    for (int i = 0; i < m; ++i) {
        const double growth = e[m + i] * (1 + terms.xLow[i] / 2);  // e^(x/2)
        discountedSpot[i] = terms.scale[i] * growth;
        discountedStrike[i] = terms.scale[i] / growth;
        const bool inRange = discountedSpot[i] >= 0x1p-120 && discountedSpot[i] <= 0x1p120 &&
                             discountedStrike[i] >= 0x1p-120 && discountedStrike[i] <= 0x1p120;
        ok[i] = ok[i] != 0 && inRange ? 1.0 : 0.0;
        y[i] = ok[i] != 0 ? std::fabs(d1[i]) : 0.0;
        y[m + i] = ok[i] != 0 ? std::fabs(d2[i]) : 0.0;
    }
    ScaledTailsInPlace<2 * m>(y);
    for (int i = 0; i < m; ++i) {
        const double scale = terms.scale[i], low = eLow[i];
        const auto times = [&](double factor) { return e[i] * (factor - factor * low); };
        const double spotDensity = times(scale * kInverseSqrtTwoPi);
        const double tail1 = times(scale * y[i]);
        const double tail2 = times(scale * y[m + i]);
        // Phi(d) for a call, Phi(-d) for a put: the tail where that is below 1/2.
        const bool put = terms.put[i];
        const double spotPart = (put ? d1[i] < 0 : d1[i] > 0) ? discountedSpot[i] - tail1 : tail1;
        const double strikePart = (put ? d2[i] < 0 : d2[i] > 0) ? discountedStrike[i] - tail2 : tail2;
        // S e^(-qT) N1 and K e^(-rT) N2, N = Phi(d) for a call, -Phi(-d) for a put.
        const double spotTerm = put ? -spotPart : spotPart;
        const double strikeTerm = put ? -strikePart : strikePart;
        const double spot = terms.spot[i], s = sHigh[i];
        const double sqrtT = terms.sqrtTHigh[i];
        const double thetaPerYear =
            -(spotDensity * v[i]) / (2 * sqrtT) - terms.r[i] * strikeTerm + terms.q[i] * spotTerm;
        greeks[i] = {spotTerm / spot, (spotDensity / spot) / (spot * s), spotDensity * sqrtT / 100, thetaPerYear / 365,
                     terms.t[i] * strikeTerm / 100};
    }
}

}  // namespace

static ExactValues ExactValuesOfInOurEnvironment(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    const detail::ExactTerms terms = detail::ExactTermsOf(option);
    const detail::DoubleDouble s = TotalVolatility(terms.sqrtT, volatilityPercent);
    // The option out of the money is a call where x < 0, a put where x > 0.
    const bool callOut = terms.x.high < 0 || (terms.x.high == 0 && !terms.put);
    const detail::DoubleDouble minusAbs =
        terms.x.high <= 0 ? terms.x : detail::DoubleDouble{-terms.x.high, -terms.x.low};
    const detail::NormalisedValue outside = detail::NormalisedOutOfTheMoney(minusAbs, s, terms.scale);
    // In the money (put where x < 0, call where x > 0) by |2 sinh(x/2)|.
    const bool inTheMoney = callOut == terms.put && terms.x.high != 0;
    const double intrinsic = inTheMoney ? terms.scale * std::fabs(detail::TwoSinhHalf(terms.x)) : 0.0;
    const double timeValue = outside.value;
    // NaN inputs: make every field NaN rather than a plausible value.
    if (!(s.high >= 0) || std::isnan(terms.scale) || std::isnan(terms.x.high))
        return {kNaN, kNaN, kNaN};
    return {intrinsic + timeValue, intrinsic, timeValue};
}

static double ExactPriceInOurEnvironment(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return ExactValuesOf(option, volatilityPercent).price;
}

// The closed form term by term, for the options outside the scaled tails'
// region (extreme moneyness, volatility, spot or discounting).
static OptionGreeks GeneralGreeks(const ImpliedVolatilityRequest& option, const detail::ExactTerms& terms,
                                  detail::DoubleDouble total, double v)
{
    const double s = total.high;
    // d1 = x/s + s/2 and d2 = x/s - s/2 as double-doubles.
    detail::DoubleDouble h = detail::Divide(terms.x, s);
    h = detail::Normalised(h.high, h.low - h.high * (total.low / s));
    const detail::DoubleDouble d1 = detail::Add(h, {s / 2, total.low / 2});
    const detail::DoubleDouble d2 = detail::Add(h, {-s / 2, -total.low / 2});
    const double sign = terms.put ? -1.0 : 1.0;
    // Phi(d) for a call, -Phi(-d) for a put.
    const double n1 = sign * NormalCdfOf(terms.put ? detail::DoubleDouble{-d1.high, -d1.low} : d1);
    const double n2 = sign * NormalCdfOf(terms.put ? detail::DoubleDouble{-d2.high, -d2.low} : d2);
    // S e^(-qT) phi(d1) = K e^(x/2 - rT) e^(-E) / sqrt(2 pi), E = (x/s)^2/2
    // + s^2/8, through the exact square of d1: phi(d1) from exp of the
    // double-double -d1^2/2.
    const detail::ExactSquare square = detail::SquareOf(d1.high);
    const double density =
        detail::ExpOfMinusTimes(square.high / 2, (square.low + 2 * d1.high * d1.low) / 2, kInverseSqrtTwoPi);
    const double dividendDiscount = DiscountOver(option.days, option.dividendPercent);
    const double discountedSpot = terms.spot * dividendDiscount;
    const double discountedStrike = terms.strike * DiscountOver(option.days, option.ratePercent);
    const double spotDensity = discountedSpot * density;
    const double delta = dividendDiscount * n1;
    const double gamma = dividendDiscount * density / (terms.spot * s);
    const double vega = spotDensity * terms.sqrtT.high / 100;
    const double thetaPerYear =
        -(spotDensity * v) / (2 * terms.sqrtT.high) - terms.r * discountedStrike * n2 + terms.q * discountedSpot * n1;
    const double rho = terms.t * discountedStrike * n2 / 100;
    return {delta, gamma, vega, thetaPerYear / 365, rho};
}

// The greeks of m options, options[i] at volatilitiesPercent[i] into
// greeks[i]: the terms one option at a time, the scaled tails' greeks side
// by side, the general form for the lanes outside their region.
template <int m>
[[gnu::always_inline]] static inline void ExactGreeksOfLanes(const ImpliedVolatilityRequest* const (&options)[m],
                                                             const double (&volatilitiesPercent)[m],
                                                             OptionGreeks (&greeks)[m])
{
    detail::ExactTermsLanes<m> terms;
    detail::ExactTermsOfLanes(options, terms);
    double volatility[m], v[m], sHigh[m], sLow[m], defined[m];
    for (int i = 0; i < m; ++i) {
        volatility[i] = volatilitiesPercent[i];
        v[i] = volatility[i] / 100;
        defined[i] = terms.t[i] > 0 && terms.t[i] < kInfinity && v[i] > 0 && v[i] < kInfinity ? 1.0 : 0.0;
        const detail::DoubleDouble total = TotalVolatility({terms.sqrtTHigh[i], terms.sqrtTLow[i]}, volatility[i]);
        sHigh[i] = total.high;
        sLow[i] = total.low;
    }
    double ok[m];
    ScaledTailGreeks(terms, sHigh, sLow, v, ok, greeks);
    for (int i = 0; i < m; ++i) {
        if (defined[i] == 0)
            greeks[i] = {kNaN, kNaN, kNaN, kNaN, kNaN};
        else if (ok[i] == 0) [[unlikely]]
            greeks[i] = GeneralGreeks(*options[i], terms[i], {sHigh[i], sLow[i]}, v[i]);
    }
}

static OptionGreeks ExactGreeksOfInOurEnvironment(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    const ImpliedVolatilityRequest* const options[1] = {&option};
    const double volatilities[1] = {volatilityPercent};
    OptionGreeks greeks[1];
    ExactGreeksOfLanes(options, volatilities, greeks);
    return greeks[0];
}

static void ExactPricesInOurEnvironment(std::span<const ImpliedVolatilityRequest> options,
                                        std::span<const double> volatilitiesPercent, std::span<double> prices)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        prices[i] = ExactPrice(options[i], volatilitiesPercent[i]);
}

[[gnu::always_inline]] static inline void ExactGreeksOfBlocks(std::span<const ImpliedVolatilityRequest> options,
                                                              std::span<const double> volatilitiesPercent,
                                                              std::span<OptionGreeks> greeks)
{
    for (std::size_t first = 0; first < options.size(); first += kBlock) {
        const std::size_t left = options.size() - first;
        const int count = left < kBlock ? static_cast<int>(left) : kBlock;
        // A short last block repeats its first option in the spare lanes.
        const ImpliedVolatilityRequest* block[kBlock];
        double volatilities[kBlock];
        for (int i = 0; i < kBlock; ++i) {
            const std::size_t from = first + static_cast<std::size_t>(i < count ? i : 0);
            block[i] = &options[from];
            volatilities[i] = volatilitiesPercent[from];
        }
        OptionGreeks results[kBlock];
        ExactGreeksOfLanes(block, volatilities, results);
        for (int i = 0; i < count; ++i)
            greeks[first + static_cast<std::size_t>(i)] = results[i];
    }
}

static void ExactGreeksPortable(std::span<const ImpliedVolatilityRequest> options,
                                std::span<const double> volatilitiesPercent, std::span<OptionGreeks> greeks)
{
    ExactGreeksOfBlocks(options, volatilitiesPercent, greeks);
}

#if TAVRIX_BATCH_AVX2
// The same code with four doubles to a vector register. AVX2 brings no
// fused multiply-add by itself, and none is asked for, so every lane still
// rounds each operation on its own: the same doubles as the portable code.
[[gnu::target("avx2")]] static void ExactGreeksAvx2(std::span<const ImpliedVolatilityRequest> options,
                                                    std::span<const double> volatilitiesPercent,
                                                    std::span<OptionGreeks> greeks)
{
    ExactGreeksOfBlocks(options, volatilitiesPercent, greeks);
}
#endif

static void ExactGreeksInOurEnvironment(std::span<const ImpliedVolatilityRequest> options,
                                        std::span<const double> volatilitiesPercent, std::span<OptionGreeks> greeks)
{
#if TAVRIX_BATCH_AVX2
    if (detail::HasAvx2()) {
        ExactGreeksAvx2(options, volatilitiesPercent, greeks);
        return;
    }
#endif
    ExactGreeksPortable(options, volatilitiesPercent, greeks);
}

// The public functions, each in the library's floating-point environment
// whatever the caller's (float_environment.h).
ExactValues ExactValuesOf(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return detail::InLibraryEnvironment([&] { return ExactValuesOfInOurEnvironment(option, volatilityPercent); });
}

double ExactPrice(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return detail::InLibraryEnvironment([&] { return ExactPriceInOurEnvironment(option, volatilityPercent); });
}

OptionGreeks ExactGreeksOf(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return detail::InLibraryEnvironment([&] { return ExactGreeksOfInOurEnvironment(option, volatilityPercent); });
}

void ExactPrices(std::span<const ImpliedVolatilityRequest> options, std::span<const double> volatilitiesPercent,
                 std::span<double> prices)
{
    detail::InLibraryEnvironment([&] { ExactPricesInOurEnvironment(options, volatilitiesPercent, prices); });
}

void ExactGreeks(std::span<const ImpliedVolatilityRequest> options, std::span<const double> volatilitiesPercent,
                 std::span<OptionGreeks> greeks)
{
    detail::InLibraryEnvironment([&] { ExactGreeksInOurEnvironment(options, volatilitiesPercent, greeks); });
}

}  // namespace tavrix
