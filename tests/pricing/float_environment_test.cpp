// The library's doubles do not depend on the caller's floating-point
// environment: under every rounding mode, and on x86-64 with flush-to-zero
// and denormals-are-zero set (as a program linked with -ffast-math has them
// from start-up), every function gives the bits it gives in the default
// environment, and the caller's environment is as it was afterwards.

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"
#include "pricing/normal_distribution.h"
#include "pricing/pricing.h"
#include "tests/support/expect_same_double.h"
#include "tests/support/search_inputs.h"

namespace {

using tavrix::test::Input;
using tavrix::test::InputGenerator;

// An environment a caller may run in, and how to enter it.
struct Environment {
    const char* name;
    int rounding;            // for fesetround
    unsigned flushingModes;  // MXCSR bits: 0x8000 flush-to-zero, 0x0040 denormals-are-zero
};

std::ostream& operator<<(std::ostream& os, const Environment& e) { return os << e.name; }

// The environment's state as this test can see it, to check that the
// library gives it back.
struct State {
    int rounding;
    unsigned mxcsr;
    bool operator==(const State&) const = default;
};

State Current()
{
#if defined(__x86_64__)
    return {std::fegetround(), _mm_getcsr() & 0xFFC0u};
#else
    return {std::fegetround(), 0};
#endif
}

class InEnvironment {
public:
    explicit InEnvironment(const Environment& e) : before_(Current())
    {
        std::fesetround(e.rounding);
#if defined(__x86_64__)
        _mm_setcsr(_mm_getcsr() | e.flushingModes);
#endif
    }
    ~InEnvironment()
    {
        std::fesetround(before_.rounding);
#if defined(__x86_64__)
        _mm_setcsr((_mm_getcsr() & 0x3Fu) | before_.mxcsr);
#endif
    }

private:
    State before_;
};

std::uint64_t Bits(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Everything the library computes, on inputs made beforehand (in the
// default environment), as bits: Exp and Log where subnormals and rounding
// decide, prices, the scalar and the batch searches, the statuses and the
// greeks, on generated inputs aimed at the search's edges.
struct Inputs {
    std::vector<double> expArguments, logArguments;
    std::vector<tavrix::ImpliedVolatilityRequest> requests;
    std::vector<double> volatilities;  // for the prices and the greeks
};

Inputs MakeInputs()
{
    Inputs in;
    for (double x = -745.2; x < -700; x += 0.37)
        in.expArguments.push_back(x);
    for (double x : {-1e-300, 1e-300, 0.5, 1.0, 1e-17, -0.75, 709.7, 400.25})
        in.expArguments.push_back(x);
    for (double x = 5e-324; x < 1e-300; x *= 3.1)
        in.logArguments.push_back(x);
    for (double x : {0.5, 0.999999999, 1.0000001, 263.95 / 250, 1e300})
        in.logArguments.push_back(x);
    InputGenerator plain;
    InputGenerator withDividends{InputGenerator::WithDividends{}};
    for (int i = 0; i < 20000; ++i) {
        const Input q = i % 4 == 3 ? withDividends.Next(i) : plain.Next(i);
        in.requests.push_back(tavrix::test::RequestOf(q));
        in.volatilities.push_back(withDividends.Uniform(0, 500));
    }
    return in;
}

// One result: which function gave it, for the report, and its bits.
struct Result {
    const char* function;
    std::uint64_t bits;
    bool operator==(const Result& other) const { return bits == other.bits; }
};

std::vector<Result> Results(const Inputs& in)
{
    std::vector<Result> out;
    const auto add = [&out](const char* function, double x) { out.push_back({function, Bits(x)}); };
    for (double x : in.expArguments)
        add("Exp", tavrix::Exp(x));
    for (double x : in.logArguments)
        add("Log", tavrix::Log(x));
    const std::size_t n = in.requests.size();
    std::vector<double> batch(n);
    tavrix::ImpliedVolatilities(in.requests, batch);
    std::vector<tavrix::RangeStatus> statuses(n);
    tavrix::RangeStatuses(in.requests, statuses);
    std::vector<tavrix::OptionGreeks> greeks(n);
    tavrix::Greeks(in.requests, in.volatilities, greeks);
    for (std::size_t i = 0; i < n; ++i) {
        const tavrix::ImpliedVolatilityRequest& q = in.requests[i];
        add("ImpliedVolatilities", batch[i]);
        out.push_back({"RangeStatuses", static_cast<std::uint64_t>(statuses[i])});
        const tavrix::OptionGreeks& g = greeks[i];
        for (double x : {g.delta, g.gamma, g.vega, g.theta, g.rho})
            add("Greeks", x);
        if (i % 10 == 0) {
            // The one-at-a-time forms on a tenth of them.
            add("ImpliedVolatility", tavrix::ImpliedVolatility(q));
            tavrix::OptionValues v;
            tavrix::PriceOptions(v, q.strike, q.spot, q.days, in.volatilities[i], q.ratePercent, q.dividendPercent);
            for (double x : {v.d1, v.d2, v.call, v.put})
                add("PriceOptions", x);
            add("GreeksOf", tavrix::GreeksOf(q, in.volatilities[i]).vega);
            add("CumulativeNormal", tavrix::CumulativeNormal(v.d1));
            // The exact method, on a tenth of them too: its own normal
            // distribution, prices, greeks and inverse.
            add("NormalCdf", tavrix::NormalCdf(v.d1));
            add("Erfcx", tavrix::Erfcx(v.d2));
            const double exactPrice = tavrix::ExactPrice(q, in.volatilities[i]);
            add("ExactPrice", exactPrice);
            add("ExactGreeksOf", tavrix::ExactGreeksOf(q, in.volatilities[i]).theta);
            tavrix::ImpliedVolatilityRequest atExactPrice = q;
            atExactPrice.marketPrice = exactPrice;
            add("ExactImpliedVolatility", tavrix::ExactImpliedVolatility(atExactPrice).volatilityPercent);
        }
    }
    return out;
}

const Inputs& SharedInputs()
{
    static const Inputs inputs = MakeInputs();
    return inputs;
}

const std::vector<Result>& DefaultResults()
{
    static const std::vector<Result> results = Results(SharedInputs());
    return results;
}

class CallersEnvironment : public testing::TestWithParam<Environment> {};

TEST_P(CallersEnvironment, changes_no_bit_of_any_result)
{
    const Inputs& in = SharedInputs();
    const std::vector<Result>& expected = DefaultResults();
    std::vector<Result> got;
    double exp740 = 0, log1e310 = 0, ivCall = 0;
    bool restored = false;
    {
        const InEnvironment environment(GetParam());
        const State callers = Current();
        exp740 = tavrix::Exp(-740);
        log1e310 = tavrix::Log(1e-310);
        ivCall = tavrix::ImpliedVolatilityCall(250, 263.95, 17, 17.54, 0.34);
        got = Results(in);
        restored = Current() == callers;
    }
    EXPECT_TRUE(restored) << "the caller's environment is not as it was";
    // Correctly rounded, to nearest: a subnormal, and a logarithm whose
    // last digits directed rounding would change.
    EXPECT_SAME_DOUBLE(4.1995579896505956e-322, exp740);
    EXPECT_SAME_DOUBLE(-713.80137882815416, log1e310);
    EXPECT_SAME_DOUBLE(39.97917175292969, ivCall);
    ASSERT_EQ(expected.size(), got.size());
    std::size_t differing = 0;
    std::string which;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!(expected[i] == got[i]) && ++differing <= 5)
            which += "\n  result " + std::to_string(i) + ", " + expected[i].function + ": " +
                     tavrix::test::ShowDouble(std::bit_cast<double>(got[i].bits)) + " instead of " +
                     tavrix::test::ShowDouble(std::bit_cast<double>(expected[i].bits));
    }
    EXPECT_EQ(0u, differing) << "of " << expected.size() << " results:" << which;
}

const Environment kEnvironments[] = {
    {"upward", FE_UPWARD, 0},
    {"downward", FE_DOWNWARD, 0},
    {"toward_zero", FE_TOWARDZERO, 0},
#if defined(__x86_64__)
    {"flush_to_zero", FE_TONEAREST, 0x8000},
    {"denormals_are_zero", FE_TONEAREST, 0x0040},
    {"fast_math_start_up_with_upward_rounding", FE_UPWARD, 0x8040},
#endif
};

INSTANTIATE_TEST_SUITE_P(Environments, CallersEnvironment, testing::ValuesIn(kEnvironments),
                         [](const testing::TestParamInfo<Environment>& info) { return std::string(info.param.name); });

// The reference above is only worth comparing with if the environments
// change what plain arithmetic gives: here, in this test's own code.
TEST(CallersEnvironment, changes_what_unguarded_arithmetic_gives)
{
    volatile double tiny = 0x1p-1060, three = 3.0;
    volatile double third = 0, flushed = 1;
    {
        const InEnvironment environment({"upward", FE_UPWARD, 0});
        third = 1.0 / three;
    }
    EXPECT_NE(1.0 / three, third);
#if defined(__x86_64__)
    {
        const InEnvironment environment({"flush_to_zero", FE_TONEAREST, 0x8040});
        flushed = tiny * 1.5;
    }
    EXPECT_EQ(0.0, flushed);
#endif
}

// Exceptions the caller masks keep their flags: an inexact result inside
// the library shows after it, as one of the caller's own would, whether or
// not the library had to change the environment.
TEST(CallersEnvironment, keeps_the_flags_the_library_raises)
{
    for (const Environment& e : {Environment{"nearest", FE_TONEAREST, 0}, Environment{"upward", FE_UPWARD, 0}}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile double log3 = 0;
        {
            const InEnvironment environment(e);
            log3 = tavrix::Log(3.0);
        }
        EXPECT_TRUE(std::fetestexcept(FE_INEXACT)) << e.name;
        EXPECT_SAME_DOUBLE(1.0986122886681098, log3);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
