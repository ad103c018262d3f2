#pragma once

// The oracle: MPFR's exp and log rounded to binary64 (53 bits, the double
// exponent range, subnormals included), round to nearest, ties to even.

#include <bit>
#include <cmath>
#include <cstdint>

#include <mpfr.h>

namespace elementary_test {

class Reference {
public:
    Reference()
    {
        mpfr_init2(value_, 53);
    }
    ~Reference() { mpfr_clear(value_); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    double Exp(double x) { return Apply(mpfr_exp, x); }
    double Log(double x) { return Apply(mpfr_log, x); }

private:
    double Apply(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x)
    {
        // The exponent range of binary64 with 53-bit significands: values
        // from 2^-1074 to below 2^1024 (MPFR's exponent is one more than
        // IEEE's); mpfr_subnormalize then rounds as IEEE does below 2^-1022.
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_set_d(value_, x, MPFR_RNDN);
        const int inexact = f(value_, value_, MPFR_RNDN);
        mpfr_subnormalize(value_, inexact, MPFR_RNDN);
        return mpfr_get_d(value_, MPFR_RNDN);
    }

    mpfr_t value_;
};

inline bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Results match when they are the same double, or both NaN.
inline bool SameResult(double a, double b) { return SameBits(a, b) || (std::isnan(a) && std::isnan(b)); }

}  // namespace elementary_test
