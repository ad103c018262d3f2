// The pricer against its formula on MPFR's correctly rounded exp and log
// (tests/support/reference_pricing.h, written apart from the pricer's code):
// the same doubles in every field, so that the pricer's steps are the
// formula's and its Exp and Log give MPFR's results where it calls them.

#include <random>

#include <gtest/gtest.h>

#include "pricing/pricing.h"
#include "tests/support/mpfr_reference.h"
#include "tests/support/reference_pricing.h"
#include "tests/support/same_bits.h"

namespace {

using tavrix::test::SameBitsOrBothNaN;

TEST(PriceOptions, equals_the_formula_on_mpfr_exp_and_log)
{
    tavrix::test::MpfrReference mpfr;
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> strikes(1, 500), days(0, 1000), rates(0, 20);
    std::uniform_real_distribution<double> volatilities(tavrix::kSearchLowest, tavrix::kSearchHighest);
    for (int i = 0; i < 200'000 / TAVRIX_SWEEP_DIVISOR; ++i) {
        const double strike = strikes(random), spot = strikes(random), d = days(random), v = volatilities(random),
                     r = rates(random);
        tavrix::OptionValues got;
        tavrix::PriceOptions(got, strike, spot, d, v, r);
        const tavrix::OptionValues want = tavrix::test::ReferencePrice(mpfr, strike, spot, d, v, r);
        ASSERT_TRUE(SameBitsOrBothNaN(want.d1, got.d1) && SameBitsOrBothNaN(want.d2, got.d2) &&
                    SameBitsOrBothNaN(want.call, got.call) && SameBitsOrBothNaN(want.put, got.put))
            << "strike " << strike << " spot " << spot << " days " << d << " vol " << v << " rate " << r;
    }
}

}  // namespace
