// The power-of-ten table behind the shortest digits, entry by entry against
// exact arithmetic (MPFR at a precision that holds every product exactly):
// each entry is the ceiling of 10^-k * 2^r, 128 bits wide, exact for the
// k where the digit search treats it as exact, and the product shift stays
// where the search reads it for every binary exponent of a double.
#include <climits>
#include <cstdint>

#include <gtest/gtest.h>
#include <mpfr.h>

namespace {

struct Power {
    std::uint64_t hi;
    std::uint64_t lo;
    int r;
};

constexpr int kMinK = -324;
constexpr int kMaxK = 292;
constexpr Power kPowers[] = {
#include "core/shortest_text_powers.inc"
};
static_assert(sizeof kPowers / sizeof kPowers[0] == kMaxK - kMinK + 1);
static_assert(sizeof(unsigned long) * CHAR_BIT == 64, "MPFR takes the halves as unsigned long");

constexpr mpfr_prec_t kBits = 1600;

class Big {
public:
    Big() { mpfr_init2(m_value, kBits); }
    ~Big() { mpfr_clear(m_value); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    mpfr_ptr get() { return m_value; }

private:
    mpfr_t m_value;
};

void SetEntry(mpfr_ptr out, const Power& p)
{
    mpfr_set_ui(out, static_cast<unsigned long>(p.hi), MPFR_RNDN);
    mpfr_mul_2ui(out, out, 64, MPFR_RNDN);
    mpfr_add_ui(out, out, static_cast<unsigned long>(p.lo), MPFR_RNDN);
}

TEST(PowerTable, each_entry_is_the_rounded_up_scaled_power_of_ten)
{
    for (int k = kMinK; k <= kMaxK; ++k) {
        const Power& p = kPowers[k - kMinK];
        ASSERT_NE(0u, p.hi >> 63) << "k = " << k << " is not 128 bits wide";
        Big g, gm1, scaled, ten;
        SetEntry(g.get(), p);
        mpfr_sub_ui(gm1.get(), g.get(), 1, MPFR_RNDN);
        // scaled = 10^-k * 2^r, compared through exact products: for k >= 0
        // as 2^r against G * 10^k, for k < 0 as 10^-k * 2^r against G.
        mpfr_ui_pow_ui(ten.get(), 10, static_cast<unsigned long>(k < 0 ? -k : k), MPFR_RNDN);
        int below = 0;
        int above = 0;
        bool exact = false;
        if (k >= 0) {
            Big two, upper, lower;
            mpfr_set_ui_2exp(two.get(), 1, p.r, MPFR_RNDN);
            mpfr_mul(upper.get(), g.get(), ten.get(), MPFR_RNDN);
            mpfr_mul(lower.get(), gm1.get(), ten.get(), MPFR_RNDN);
            below = mpfr_cmp(lower.get(), two.get());
            above = mpfr_cmp(two.get(), upper.get());
            exact = mpfr_equal_p(two.get(), upper.get()) != 0;
        } else {
            mpfr_mul_2si(scaled.get(), ten.get(), p.r, MPFR_RNDN);
            below = mpfr_cmp(gm1.get(), scaled.get());
            above = mpfr_cmp(scaled.get(), g.get());
            exact = mpfr_equal_p(scaled.get(), g.get()) != 0;
        }
        EXPECT_LT(below, 0) << "k = " << k;
        EXPECT_LE(above, 0) << "k = " << k;
        EXPECT_EQ(k >= -55 && k <= 0, exact) << "k = " << k;
    }
}

TEST(PowerTable, the_product_shift_stays_in_range_for_every_binary_exponent)
{
    // k = floor(log10(2^q)), or floor(log10(3/4 * 2^q)) for the narrow
    // interval at a binade's start; the search needs r(k) - q in [124, 128].
    Big value, logarithm;
    for (long q = -1074; q <= 971; ++q) {
        for (bool narrow : {false, true}) {
            mpfr_set_ui_2exp(value.get(), narrow ? 3 : 1, narrow ? q - 2 : q, MPFR_RNDN);
            mpfr_log10(logarithm.get(), value.get(), MPFR_RNDN);
            const long k = mpfr_get_si(logarithm.get(), MPFR_RNDD);
            ASSERT_GE(k, kMinK);
            ASSERT_LE(k, kMaxK);
            const long shift = kPowers[k - kMinK].r - q;
            EXPECT_GE(shift, 124) << "q = " << q;
            EXPECT_LE(shift, 128) << "q = " << q;
        }
    }
}

}  // namespace
