#pragma once

// The implied-volatility search replayed: the result of the full bisection
// (search_bracket.h: the same bracket, first guess, midpoints, tie rule and
// stopping test), bit for bit, from a handful of pricings instead of 18 or 20.
//
// The bisection's path is decided only by whether marketPrice < P(m) at each
// midpoint m, P being the floating-point pricing of black_scholes_steps.h.
// Far from where P crosses the market price that comparison is certain, and
// the replay takes it unpriced; near the crossing, the real pricing decides,
// exactly as in the bisection. What makes "certain" a proof and not a hope
// is below: a bound on P against its value in real arithmetic, and the
// condition under which that real-arithmetic price is monotone in the
// volatility.
//
// Notation. The volatility-free terms are given doubles: S (discounted spot),
// K (discounted strike), t, r, T = sqrtT (the rounded square root of t, so
// T^2 is not exactly t), L (log-moneyness). u = 2^-53. At a volatility v (a
// fraction; the search's sigma is 100 v), in real arithmetic with those
// doubles:
//   s = v T,   d1 = (L + (r + v^2/2) t) / s,   d2 = d1 - s,
//   N~(x) = 1 - Z~(x) B(k), k = 1 / (1 + p x), for x >= 0;  N~(x) = Z~(-x) B(k(-x)), for x < 0,
//   Z~(x) = c e^(-x^2/2), c = 0.398942280401, B(k) = b1 k + ... + b5 k^5,
//   C(v) = S N~(d1) - K N~(d2),   and the put C(v) + F with F = fl(K - S).
// (For x < 0 the code forms 1 - (1 - tail), which in real arithmetic is the
// tail.) Every constant is the double the code uses.
//
// 1. The slope of the approximate normal. For x > 0,
//   N~'(x) = x Z~ B(k) - Z~ B'(k) k' = Z~(x) Q(k),  Q(k) = (1 - k) B(k) / (p k) + p k^2 B'(k),
// since k' = -p k^2 and x = (1 - k) / (p k); Q is a polynomial in k (B(k)/k is
// one), and N~'(-x) = N~'(x). On k in (0, 1] (x in [0, inf)):
//   kQLow = 0.9998 <= Q <= kQHigh = 1.379             (Q(1) = 1.00000, Q(0+) = b1/p)
//   G(k) = Q(k) + k (1 - k) Q'(k) >= kSlopeRatio * kQHigh^2,  kSlopeRatio = 0.49
// (checked on a grid of k with a Lipschitz bound of the polynomials, in
// exact arithmetic, by the tests; the minimum of G is 0.955). G is what
// d/dx [x / Q] is times Q^2 (x dQ/dx = -k (1 - k) Q'(k)), so f(x) = x / Q(k(x))
// is increasing on [0, inf) with f' >= kSlopeRatio. N~ is increasing on
// each side of 0 (Q > 0) and jumps up at 0, from c B(1) to 1 - c B(1), by
// kNormalJump (1.05e-9: N~(0) = 0.500000000525).
//
// 2. Monotonicity. With d1' = -d2/v + e and d2' = -d1/v + e, e = (t - T^2) / T
// (|e| <= 2.2 u T, T the rounded root), and K Z~(d2) = rho S Z~(d1),
// rho = (K / S) e^(L + r t + v^2 (t - T^2)/2) (as d1^2 - d2^2 = 2 (L + r t) + v^2 (t - T^2)),
//   C'(v) = (S Z~(d1) / v) H,   H = rho Q2 d1 - Q1 d2 + v e (Q1 - rho Q2),
// Qi = Q(k(|di|)). With delta = |rho - 1| and X = max(|d1|, |d2|):
//  - d2 < 0 < d1: rho Q2 d1 - Q1 d2 >= kQLow (1 - delta) s;
//  - 0 <= d2 < d1: rho Q2 d1 - Q1 d2 = Q1 Q2 (f(d1) - f(d2) - (1 - rho) f(d1))
//    >= kQLow^2 (kSlopeRatio s - delta X / kQLow), as d1 - d2 = s;
//  - d2 < d1 <= 0: the same with -d2 and -d1 in place of d1 and d2.
// |v e (Q1 - rho Q2)| <= 2.2 u s * 1.4. So H > 0 whenever delta X <= 0.48 s.
// X <= |m|/s + 0.51 s with m = L + r t, so it suffices that delta <= 0.1 and
//   delta |m| <= 0.4 s^2.                                            (M)
// The jumps of N~ at 0 only push C up as v grows: d1 crosses 0 only upward
// (it increases in v when m < 0 and is positive when m >= 0) and d2 only
// downward (it decreases in v when m > 0 and is negative when m <= 0). So C,
// and the put, which differs from it by a constant, is nondecreasing in v on
// any interval where (M) holds at every point; (M) holds for all s >= s_mono
// = sqrt(2.5 delta |m|). delta is bounded from the doubles: rho without its
// v^2 term, computed as fl(fl(K / S) Exp(fl(L + fl(r t)))) (Exp correctly
// rounded), is within 3.51 u + 1.01 u (2 |r| t + |L|) of itself relatively,
// and |v^2 (t - T^2)/2| <= 27 u t for v <= 5; the replay asks that |rho - 1|
// so bounded be at most kRhoBound, and uses delta = kRhoBound.
// Terms built from the inputs by VolatilityFreeTermsWith need no such check.
// There, with |theta_i| <= u and Exp and Log correctly rounded: K =
// strike / E (1 + theta3), E = e^(r t (1 + theta1)) (1 + theta2), and L =
// ln(q) (1 + theta5), q = (S / strike) (1 + theta4), S being the double the
// terms hold (the spot, or the spot over its dividend's discount). So
//   ln rho0 = ln K - ln S + L + r t
//           = -r t theta1 - ln(1 + theta2) + ln(1 + theta3) + ln(1 + theta4) + theta5 ln q,
// |ln rho0| <= u (|r| t + 1.01 |L| + 3.01): ln S and ln strike cancel
// exactly. In the domain (|L| <= 50, |r t| <= 50, t <= 100, S and K within
// [1e-150, 1e150], so q and K are normal doubles and no rounding is
// subnormal), with the v^2 term: |ln rho| <= 105 u + 2700 u < 3.2e-13, so
// |rho - 1| < 3.3e-13 < kRhoBound.
//
// 3. The floating-point pricing against C. Per step, with |theta| <= u:
// v = fl(sigma/100), s, 0.5 v v, r + h, (r + h) t, L + that, the division and
// d2 = d1 - s round once each; gathering them,
//   |fl(d1) - d1| <= 10.01 u (|L| + |r| t + v^2 t/2) / s,
//   |fl(d2) - d2| <= 12.01 u ((|L| + |r| t) / s + 1.51 s),
// using v t / (2 T) = s t / (2 T^2) <= 0.51 s. The cumulative normal at a
// double x, against N~(x): k = 1/(1 + p a) within 3.01 u k; the density
// c e^(-a^2/2) (Exp correctly rounded, the square rounded: absolute
// |y| e^y u <= u/e) within 0.76 u; Horner's B within 10.01 u sum|bi| = 56.2 u
// and moved by the error of k by at most 3.01 u sum i|bi| = 61.2 u; so the
// tail density * B (B <= 1.26) within 48.5 u and 1 - tail within kNormalError
// = 64 u (1 - (1 - tail) is exact, Sterbenz). Moving x by dx moves N~ by at
// most sup N~' |dx| = c kQHigh |dx| <= 0.551 |dx|, plus kNormalJump if x
// and x + dx lie on either side of 0. The call's last three roundings
// (S N1, K N2, the difference) add 2u (S + K); the put's sum with F, u (S + K).
// Together, for every volatility the search prices:
//   |P(v) - C(v)| <= E(s) = Ea / s + Eb s + Ec,                       (E)
//   Ea = 8 u (S + K) (|L| + |r| t), Eb = 12 u (S + K), Ec = (S + K) (80 u + kNormalJump),
// (0.551 * 12.01 <= 8 and 0.551 * 12.01 * 1.51 <= 12), for S, K in
// [1e-150, 1e150], where an underflow adds at most 2^-1075 an operation,
// far inside Ec.
//
// 4. The certificate. From a precise root r0 of P (Newton's method on P
// itself, with its true slope, see replayed_search.cpp) and a width w,
// a = r0 - w and b = r0 + w are priced (or volatilities Newton's method
// priced near the root, doubles priced like any others, are one end or both,
// and only what is missing is priced: nothing below needs a and b to be
// anything but doubles with a < b, priced by the pricing itself). For a
// midpoint m <= a at which (M)
// holds on [m, a]:
//   P(m) <= C(m) + E(m) <= C(a) + E(m) <= P(a) + E(a) + E(m),
// so if that is below the market price the bisection raises its lower bound
// at m, whatever P(m) is. For m >= b, in the same way, P(m) >= P(b) - E(b) -
// E(m) > marketPrice means it lowers the upper bound. E(m) <= Ea / s_low +
// Eb s_a + Ec for s_m in [s_low, s_a], and <= Ea / s_b + Eb s_500 + Ec above b;
// the margins are tested with a factor 0.999 that covers the few roundings
// of the test itself. Midpoints strictly between a and b, and those below
// the lowest s the margin allows, are priced and compared as the bisection
// does, ties included. Where no width passes (a flat price: deep out of the
// money, tiny vega; a root at the bracket's ends; inputs outside the domain
// above, non-finite or huge), the search is the full bisection.
//
// Nothing in this proof depends on how r0 was found: Newton's method only
// makes the band narrow, and so the priced midpoints few. Its arithmetic may
// differ between platforms without changing a result.

#include "pricing/black_scholes.h"

namespace tavrix::detail {

// The bounds of the derivation above, named so that the tests check each.
inline constexpr double kQLow = 0.9998;
inline constexpr double kQHigh = 1.379;
inline constexpr double kSlopeRatio = 0.49;
inline constexpr double kNormalJump = 1.1e-9;
inline constexpr double kNormalError = 64 * 0x1p-53;
inline constexpr double kRhoBound = 1e-10;

// The bound (E) for one option: |P - C| <= ea / s + eb s + ec at s = v sqrtT.
struct PricingErrorBound {
    double ea, eb, ec;
    double At(double s) const { return ea / s + eb * s + ec; }
};
PricingErrorBound PricingErrorBoundOf(const VolatilityFreeTerms& option);

// The full bisection, the declared reference of the replay: every midpoint
// priced. The calculator's result, to the bit.
double FullBisection(const VolatilityFreeTerms& option, double marketPrice, bool put);

// What the replay did for one result: the pricings it made (root, certificate
// and midpoints together) and whether it fell back to the full bisection.
struct ReplayCount {
    long long results = 0;
    long long pricings = 0;
    long long fallbacks = 0;
};

// The replay's parts, for the batch search, which finds its roots and
// prices its bands lane by lane. ReplayStartOf: whether the proof's domain
// holds (ok), with s_mono, the price's floor and cap, and Newton's first
// volatility. Newton's method stops once a step is below kRootStep of the
// volatility; BandWidth is then the half-width of the first band to try.
// Certify checks a band [a, b] priced at its ends, and fills in band;
// FinishReplay takes the bisection's steps through it, pricing only those
// it must (counted in pricings).
inline constexpr double kRootStep = 1e-2;
struct ReplayStart {
    double sMono, floor, cap, sigma;
    bool ok;
};
struct ReplayBand {
    double a, b, lowestSkipped;
};
ReplayStart ReplayStartOf(const VolatilityFreeTerms& option, double marketPrice, bool put,
                          bool builtFromInputs = false);
double BandWidth(const VolatilityFreeTerms& option, double root, double step, double slope);
bool Certify(const VolatilityFreeTerms& option, double marketPrice, double sMono, double a, double b, double priceA,
             double priceB, ReplayBand& band);
// Bands around a root, of half-width `width`, then 64 times that, and so on,
// `attempts` of them, each priced at both ends, until one certifies; false
// if none did.
bool CertifyAround(const VolatilityFreeTerms& option, double marketPrice, bool put, double sMono, double root,
                   double width, int attempts, ReplayBand& band, int& pricings);
double FinishReplay(const VolatilityFreeTerms& option, double marketPrice, bool put, const ReplayBand& band,
                    int& pricings);

// The search replayed; the same double as FullBisection for every input.
// builtFromInputs says the terms came from VolatilityFreeTermsWith (on the
// calculator's Exp and Log), which spares the check of rho (part 2).
double ReplayedSearch(const VolatilityFreeTerms& option, double marketPrice, bool put, bool builtFromInputs = false);
// The same, adding what it did to count (for the tools and the benchmarks).
double ReplayedSearchCounted(const VolatilityFreeTerms& option, double marketPrice, bool put, ReplayCount& count,
                             bool builtFromInputs = false);

}  // namespace tavrix::detail
