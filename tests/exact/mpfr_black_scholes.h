#pragma once

// The Black-Scholes-Merton value and greeks at 320 bits, inputs taken as
// exact doubles with T = days / 365, r = rate / 100, q = dividend / 100 and
// sigma = volatility / 100 (each quotient to 320 bits): the oracle of the
// exact method's tests. The time value is computed as the value of the
// option out of the money (parity), so that it keeps its digits when tiny.

#include <mpfr.h>

#include <cmath>

#include "pricing/greeks.h"
#include "pricing/implied_volatility.h"

namespace tavrix::test {

constexpr mpfr_prec_t kOraclePrecision = 320;

// A 320-bit number.
class Big {
public:
    Big() { mpfr_init2(v_, kOraclePrecision); }
    explicit Big(double x) : Big() { mpfr_set_d(v_, x, MPFR_RNDN); }
    ~Big() { mpfr_clear(v_); }
    Big(const Big& other) : Big() { mpfr_set(v_, other.v_, MPFR_RNDN); }
    Big& operator=(const Big& other)
    {
        mpfr_set(v_, other.v_, MPFR_RNDN);
        return *this;
    }
    mpfr_ptr p() { return v_; }
    mpfr_srcptr p() const { return v_; }
    double d() const { return mpfr_get_d(v_, MPFR_RNDN); }

private:
    mpfr_t v_;
};

inline Big operator+(const Big& a, const Big& b)
{
    Big r;
    mpfr_add(r.p(), a.p(), b.p(), MPFR_RNDN);
    return r;
}
inline Big operator-(const Big& a, const Big& b)
{
    Big r;
    mpfr_sub(r.p(), a.p(), b.p(), MPFR_RNDN);
    return r;
}
inline Big operator*(const Big& a, const Big& b)
{
    Big r;
    mpfr_mul(r.p(), a.p(), b.p(), MPFR_RNDN);
    return r;
}
inline Big operator/(const Big& a, const Big& b)
{
    Big r;
    mpfr_div(r.p(), a.p(), b.p(), MPFR_RNDN);
    return r;
}
inline Big operator-(const Big& a)
{
    Big r;
    mpfr_neg(r.p(), a.p(), MPFR_RNDN);
    return r;
}
inline Big ExpOf(const Big& a)
{
    Big r;
    mpfr_exp(r.p(), a.p(), MPFR_RNDN);
    return r;
}
inline Big LogOf(const Big& a)
{
    Big r;
    mpfr_log(r.p(), a.p(), MPFR_RNDN);
    return r;
}
inline Big SqrtOf(const Big& a)
{
    Big r;
    mpfr_sqrt(r.p(), a.p(), MPFR_RNDN);
    return r;
}
inline Big Cdf(const Big& d)
{
    Big r;
    mpfr_set(r.p(), d.p(), MPFR_RNDN);
    mpfr_div(r.p(), r.p(), SqrtOf(Big(2.0)).p(), MPFR_RNDN);
    mpfr_neg(r.p(), r.p(), MPFR_RNDN);
    mpfr_erfc(r.p(), r.p(), MPFR_RNDN);
    mpfr_div_2ui(r.p(), r.p(), 1, MPFR_RNDN);
    return r;
}
inline Big Density(const Big& d)
{
    Big pi;
    mpfr_const_pi(pi.p(), MPFR_RNDN);
    return ExpOf(-(d * d) / Big(2.0)) / SqrtOf(Big(2.0) * pi);
}

// The option's terms at 320 bits.
struct BigOption {
    Big S, K, T, r, q, F, x, discount, dividendDiscount;
    bool put;
    explicit BigOption(const ImpliedVolatilityRequest& o)
        : S(o.spot),
          K(o.strike),
          T(Big(o.days) / Big(365.0)),
          r(Big(o.ratePercent) / Big(100.0)),
          q(Big(o.dividendPercent) / Big(100.0)),
          put(o.put)
    {
        F = S * ExpOf((r - q) * T);
        x = LogOf(F / K);
        discount = ExpOf(-(r * T));
        dividendDiscount = ExpOf(-(q * T));
    }
};

struct BigValues {
    Big price, intrinsic, timeValue;
};

// The values at sigma (a fraction, 320 bits).
inline BigValues OracleValuesAtSigma(const BigOption& o, const Big& sigma)
{
    BigValues v;
    const Big s = sigma * SqrtOf(o.T);
    const bool callOut = mpfr_sgn(o.x.p()) < 0 || (mpfr_zero_p(o.x.p()) && !o.put);
    Big outside;
    if (mpfr_zero_p(s.p())) {
        outside = Big(0.0);
    } else {
        const Big d1 = o.x / s + s / Big(2.0);
        const Big d2 = d1 - s;
        outside = callOut ? o.F * Cdf(d1) - o.K * Cdf(d2) : o.K * Cdf(-d2) - o.F * Cdf(-d1);
    }
    v.timeValue = o.discount * outside;
    const bool inTheMoney = callOut == o.put && !mpfr_zero_p(o.x.p());
    const Big forwardIntrinsic = o.put ? o.K - o.F : o.F - o.K;
    v.intrinsic = inTheMoney ? o.discount * forwardIntrinsic : Big(0.0);
    v.price = v.intrinsic + v.timeValue;
    return v;
}

inline BigValues OracleValues(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    return OracleValuesAtSigma(BigOption(option), Big(volatilityPercent) / Big(100.0));
}

// The closed-form greeks in GreeksOf's units, at 320 bits then rounded.
inline OptionGreeks OracleGreeks(const ImpliedVolatilityRequest& option, double volatilityPercent)
{
    const BigOption o(option);
    const Big sigma = Big(volatilityPercent) / Big(100.0);
    const Big sqrtT = SqrtOf(o.T);
    const Big s = sigma * sqrtT;
    const Big d1 = o.x / s + s / Big(2.0);
    const Big d2 = d1 - s;
    const Big n1 = o.put ? -Cdf(-d1) : Cdf(d1);
    const Big n2 = o.put ? -Cdf(-d2) : Cdf(d2);
    const Big spotDensity = o.S * o.dividendDiscount * Density(d1);
    const Big discountedStrike = o.K * o.discount;
    const Big delta = o.dividendDiscount * n1;
    const Big gamma = o.dividendDiscount * Density(d1) / (o.S * s);
    const Big vega = spotDensity * sqrtT / Big(100.0);
    const Big theta = (-(spotDensity * sigma) / (Big(2.0) * sqrtT) - o.r * discountedStrike * n2 +
                       o.q * o.S * o.dividendDiscount * n1) /
                      Big(365.0);
    const Big rho = o.T * discountedStrike * n2 / Big(100.0);
    return {delta.d(), gamma.d(), vega.d(), theta.d(), rho.d()};
}

}  // namespace tavrix::test

namespace tavrix::test {

// The vega per unit of volatility at 320 bits.
inline Big OracleVega(const BigOption& o, const Big& sigma)
{
    const Big sqrtT = SqrtOf(o.T);
    const Big s = sigma * sqrtT;
    const Big d1 = o.x / s + s / Big(2.0);
    return o.F * o.discount * Density(d1) * sqrtT;
}

// The volatility (a fraction, 320 bits) at which the 320-bit price is
// marketPrice, taken as an exact double, from a first guess (a fraction):
// a bracket grown geometrically from the guess, then Newton's method kept
// inside it, bisection where it strays, to 2^-110 relative (the bound is some 2^-50). Returns NaN
// where no bracket is found (a price outside the model's range).
inline Big OracleVolatility(const ImpliedVolatilityRequest& request, double guess)
{
    const BigOption o(request);
    const Big target(request.marketPrice);
    const auto excess = [&](const Big& sigma) { return OracleValuesAtSigma(o, sigma).price - target; };
    // The bracket: from the guess out by factors 1 + 2^-40, 1 + 2^-20, ...
    const Big start(guess > 0 && guess < 1e300 ? guess : 0.2);
    Big lo = start, hi = start;
    double widen = 0x1p-40;
    for (int tries = 0; tries < 200 && mpfr_sgn(excess(lo).p()) > 0; ++tries) {
        lo = start / Big(1 + widen);
        widen = widen < 1 ? std::sqrt(widen) : 2 * widen;
    }
    widen = 0x1p-40;
    for (int tries = 0; tries < 200 && mpfr_sgn(excess(hi).p()) < 0; ++tries) {
        hi = start * Big(1 + widen);
        widen = widen < 1 ? std::sqrt(widen) : 2 * widen;
    }
    if (mpfr_sgn(excess(lo).p()) > 0 || mpfr_sgn(excess(hi).p()) < 0) {
        Big nan;
        mpfr_set_nan(nan.p());
        return nan;
    }
    Big sigma = start;
    for (int step = 0; step < 3000; ++step) {
        const Big f = excess(sigma);
        if (mpfr_sgn(f.p()) > 0)
            hi = sigma;
        else
            lo = sigma;
        Big next = sigma - f / OracleVega(o, sigma);
        if (!(mpfr_cmp(next.p(), lo.p()) > 0 && mpfr_cmp(next.p(), hi.p()) < 0))
            next = (lo + hi) / Big(2.0);
        Big change = next - sigma;
        mpfr_abs(change.p(), change.p(), MPFR_RNDN);
        mpfr_div(change.p(), change.p(), next.p(), MPFR_RNDN);
        sigma = next;
        if (mpfr_cmp_d(change.p(), 0x1p-110) < 0)
            break;
    }
    return sigma;
}

}  // namespace tavrix::test
