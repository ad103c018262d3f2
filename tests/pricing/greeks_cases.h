// Options the greeks are checked at, both against central differences of
// the pricer's own prices and against QuantLib: calls and puts, at, in and
// out of the money, short and long, with and without a dividend yield, the
// calculator's default among them.
#pragma once

#include <ostream>

namespace tavrix::test {

struct GreeksCase {
    const char* name;
    bool put;
    double strike, spot;
    double days;                        // calendar days, whole for QuantLib's dates
    double volatility, rate, dividend;  // percent a year
};

inline std::ostream& operator<<(std::ostream& os, const GreeksCase& c) { return os << c.name; }

inline constexpr GreeksCase kGreeksCases[] = {
    {"call_at_the_money", false, 100, 100, 182, 30, 2, 0},
    {"put_at_the_money", true, 100, 100, 182, 30, 2, 0},
    {"call_in_the_money_with_a_dividend", false, 90, 100, 365, 20, 4, 3},
    {"put_out_of_the_money_with_a_dividend", true, 90, 100, 365, 20, 4, 3},
    {"call_out_of_the_money_short", false, 110, 100, 30, 45, 1, 0},
    {"put_in_the_money_long", true, 125, 100, 730, 25, 6, 1.5},
    {"call_the_calculator_s_default", false, 250, 263.95, 17, 39.98, 0.34, 0},
    {"put_high_volatility", true, 100, 100, 91, 150, 3, 0},
};

}  // namespace tavrix::test
