#pragma once

// High-precision helpers for the tests of the exact method: values at 256
// bits, their rounding to a double as IEEE would (subnormals included), and
// how many units in the last place a double is from such a value.

#include <mpfr.h>

#include <cmath>

namespace tavrix::test {

constexpr mpfr_prec_t kWide = 256;

// A 256-bit MPFR number that cleans up after itself.
class Wide {
public:
    Wide() { mpfr_init2(v_, kWide); }
    explicit Wide(double x) : Wide() { mpfr_set_d(v_, x, MPFR_RNDN); }
    ~Wide() { mpfr_clear(v_); }
    Wide(const Wide& other) : Wide() { mpfr_set(v_, other.v_, MPFR_RNDN); }
    Wide& operator=(const Wide& other)
    {
        mpfr_set(v_, other.v_, MPFR_RNDN);
        return *this;
    }
    mpfr_ptr get() { return v_; }
    mpfr_srcptr get() const { return v_; }

private:
    mpfr_t v_;
};

// v rounded to the nearest double, ties to even, with IEEE's gradual
// underflow and overflow.
inline double RoundedToDouble(const Wide& v)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_t d;
    mpfr_init2(d, 53);
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    int inexact = mpfr_set(d, v.get(), MPFR_RNDN);
    inexact = mpfr_check_range(d, inexact, MPFR_RNDN);
    mpfr_subnormalize(d, inexact, MPFR_RNDN);
    const double result = mpfr_get_d(d, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    mpfr_clear(d);
    return result;
}

// |computed - exact| in units of the last place of exact's double (2^-1074
// for subnormals and zero).
inline double UlpsFrom(double computed, const Wide& exact)
{
    const double rounded = RoundedToDouble(exact);
    int exponent = 0;
    std::frexp(rounded, &exponent);
    const int ulpExponent = rounded == 0 || exponent - 53 < -1074 ? -1074 : exponent - 53;
    Wide diff(computed);
    mpfr_sub(diff.get(), diff.get(), exact.get(), MPFR_RNDN);
    mpfr_abs(diff.get(), diff.get(), MPFR_RNDN);
    mpfr_mul_2si(diff.get(), diff.get(), -ulpExponent, MPFR_RNDN);
    return mpfr_get_d(diff.get(), MPFR_RNDN);
}

// Phi(x) = erfc(-x / sqrt 2) / 2.
inline Wide NormalCdfWide(const Wide& x)
{
    Wide r;
    mpfr_sqrt_ui(r.get(), 2, MPFR_RNDN);
    mpfr_div(r.get(), x.get(), r.get(), MPFR_RNDN);
    mpfr_neg(r.get(), r.get(), MPFR_RNDN);
    mpfr_erfc(r.get(), r.get(), MPFR_RNDN);
    mpfr_div_2ui(r.get(), r.get(), 1, MPFR_RNDN);
    return r;
}

// phi(x) = e^(-x^2/2) / sqrt(2 pi).
inline Wide NormalDensityWide(const Wide& x)
{
    Wide r, c;
    mpfr_sqr(r.get(), x.get(), MPFR_RNDN);
    mpfr_div_2ui(r.get(), r.get(), 1, MPFR_RNDN);
    mpfr_neg(r.get(), r.get(), MPFR_RNDN);
    mpfr_exp(r.get(), r.get(), MPFR_RNDN);
    mpfr_const_pi(c.get(), MPFR_RNDN);
    mpfr_mul_2ui(c.get(), c.get(), 1, MPFR_RNDN);
    mpfr_sqrt(c.get(), c.get(), MPFR_RNDN);
    mpfr_div(r.get(), r.get(), c.get(), MPFR_RNDN);
    return r;
}

}  // namespace tavrix::test
