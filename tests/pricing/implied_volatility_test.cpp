// The search's known results: the calculator's defaults, ties with the
// model price, both ends of the bracket, and options out of the money
// priced at nothing, where rounding noise steers it.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "pricing/implied_volatility.h"
#include "tests/support/expect_same_double.h"
#include "tests/support/search_inputs.h"

namespace {

using tavrix::test::Input;
using tavrix::test::kNaN;
using Kind = tavrix::test::Side;

struct SearchCase {
    const char* name;
    Kind kind;
    double strike, spot, days, marketPrice, rate;
    double expected;  // exact, to the bit
};

std::ostream& operator<<(std::ostream& os, const SearchCase& c) { return os << c.name; }

class ImpliedVolatilitySearch : public testing::TestWithParam<SearchCase> {};

TEST_P(ImpliedVolatilitySearch, finds_exactly_the_expected_volatility)
{
    const SearchCase& c = GetParam();
    const Input in{c.kind, c.strike, c.spot, c.days, c.marketPrice, c.rate};
    EXPECT_SAME_DOUBLE(c.expected, tavrix::test::Search(in));
}

// A market price the model cannot reach ends the search at one of these.
constexpr double kLowLimit = tavrix::kSearchLowestResult;
constexpr double kHighLimit = tavrix::kSearchHighestResult;
static_assert(kLowLimit == 0.0003814697265625);   // 100 / 2^18
static_assert(kHighLimit == 499.99961853027344);  // 500 - 400 / 2^20

// The defaults of the calculator are strike 250, spot 263.95, 17 days and a
// rate of 0.34 %.
INSTANTIATE_TEST_SUITE_P(
    KnownResults, ImpliedVolatilitySearch,
    testing::Values(
        SearchCase{"default_call", Kind::Call, 250, 263.95, 17, 17.54, 0.34, 39.97917175292969},
        SearchCase{"default_put", Kind::Put, 250, 263.95, 17, 17.54, 0.34, 108.24012756347656},
        SearchCase{"out_of_the_money_put", Kind::Put, 250, 245, 30, 9.8, 0.34, 24.959945678710938},
        SearchCase{"zero_rate_call", Kind::Call, 250, 263.95, 17, 17.54, 0, 40.13633728027344},
        // A tie with the model price goes up: first at the first guess...
        SearchCase{"tie_at_first_guess_raises_lo", Kind::Call, 250, 263.95, 17, 29.77131247822072, 0.34,
                   100.00038146972656},
        // ...then at 300 in the second step, which needs the put grouped
        // exactly as the pricer groups it.
        SearchCase{"tie_in_second_step_raises_lo", Kind::Put, 250, 263.95, 17, 58.45580935508677, 0.34,
                   300.00038146972656},
        SearchCase{"zero_strike_call", Kind::Call, 0, 263.95, 17, 17.54, 0.34, kLowLimit},
        SearchCase{"zero_spot_put", Kind::Put, 250, 0, 17, 17.54, 0.34, kLowLimit},
        SearchCase{"call_below_intrinsic", Kind::Call, 250, 263.95, 17, 10, 0.34, kLowLimit},
        SearchCase{"zero_price_in_the_money_call", Kind::Call, 250, 263.95, 17, 0, 0.34, kLowLimit},
        SearchCase{"unreachable_price_call", Kind::Call, 250, 263.95, 17, 1000, 0.34, kHighLimit},
        SearchCase{"zero_days_call", Kind::Call, 250, 263.95, 0, 17.54, 0.34, kHighLimit},
        SearchCase{"negative_days_call", Kind::Call, 250, 263.95, -1, 17.54, 0.34, kHighLimit},
        SearchCase{"nan_market_price_call", Kind::Call, 250, 263.95, 17, kNaN, 0.34, kHighLimit},
        // Out of the money at a zero market price, the search is steered by
        // exact zeros and rounding noise of the order of 1e-14.
        SearchCase{"zero_price_out_of_the_money_put", Kind::Put, 250, 263.95, 17, 0, 0.34, 3.3672332763671875},
        SearchCase{"zero_price_out_of_the_money_call", Kind::Call, 250, 240, 17, 0, 0.34, 2.5211334228515625},
        SearchCase{"zero_price_far_out_of_the_money_put", Kind::Put, 250, 300, 17, 0, 0.34, 11.042404174804688}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

}  // namespace
