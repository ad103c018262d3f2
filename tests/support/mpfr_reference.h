#pragma once

// The oracle of Exp and Log: MPFR's exp and log rounded to binary64 (53
// bits, the double exponent range, subnormals included), round to nearest,
// ties to even. For the tests and tools that link MPFR (not the Windows
// build).

#include <mpfr.h>

namespace tavrix::test {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// f(x) correctly rounded to a double, overflow and subnormals included,
// computed in scratch (53 bits). MPFR's exponent range is that of binary64
// for the call only: computations at higher precision around it keep theirs.
inline double CorrectlyRounded(MpfrFunction f, double x, mpfr_t scratch)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    // Values from 2^-1074 to below 2^1024: MPFR's exponent is one more than
    // IEEE's (2^-1074 is 0.1b * 2^-1073); mpfr_subnormalize then rounds as
    // IEEE does below 2^-1022.
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_set_d(scratch, x, MPFR_RNDN);
    int inexact = f(scratch, scratch, MPFR_RNDN);
    inexact = mpfr_check_range(scratch, inexact, MPFR_RNDN);
    mpfr_subnormalize(scratch, inexact, MPFR_RNDN);
    const double result = mpfr_get_d(scratch, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return result;
}

// Exp and Log as the pricer's functions would be if they were MPFR's.
class MpfrReference {
public:
    MpfrReference() { mpfr_init2(value_, 53); }
    ~MpfrReference() { mpfr_clear(value_); }
    MpfrReference(const MpfrReference&) = delete;
    MpfrReference& operator=(const MpfrReference&) = delete;

    double Exp(double x) { return CorrectlyRounded(mpfr_exp, x, value_); }
    double Log(double x) { return CorrectlyRounded(mpfr_log, x, value_); }

private:
    mpfr_t value_;
};

}  // namespace tavrix::test
