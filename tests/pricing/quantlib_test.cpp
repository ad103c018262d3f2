// Prices with a dividend yield and the greeks against QuantLib's
// Black-Scholes-Merton process and its analytic European engine, at the
// same volatility. QuantLib's cumulative normal is exact to the last bits;
// the pricer's is the approximation of Abramowitz and Stegun (26.2.17),
// whose absolute error is below 7.5e-8 (7.45e-8 at its largest), so the
// two may differ by that much in every N(d), and by nothing else but
// rounding:
//  - a price, A N(d1) - B N(d2) with A the discounted spot and B the
//    discounted strike, by 7.5e-8 (A + B);
//  - delta, e^(-qT) N(d1), by 7.5e-8 e^(-qT);
//  - gamma and vega, which take only the exact density, by rounding alone
//    (d1 grouped otherwise; we allow 1e-10 of the value);
//  - theta, through r B N(d2) and q A N(d1), by 7.5e-8 (|r| B + |q| A) a
//    year, over 365 a day;
//  - rho, t B N(d2), by 7.5e-8 t B per unit of rate, over 100 a point.
// Each gets 1e-10 of its value more for rounding.

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ql/exercise.hpp>
#include <ql/instruments/europeanoption.hpp>
#include <ql/pricingengines/vanilla/analyticeuropeanengine.hpp>
#include <ql/processes/blackscholesprocess.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include "pricing/black_scholes.h"
#include "pricing/greeks.h"
#include "tests/pricing/greeks_cases.h"

namespace {

constexpr double kNormalError = 7.5e-8;
constexpr double kRounding = 1e-10;

using Option = tavrix::test::GreeksCase;

struct Values {
    double price, delta, gamma, vega, theta, rho;  // in the pricer's units
};

Values FromQuantLib(const Option& o)
{
    using namespace QuantLib;
    const Date today(15, January, 2027);
    Settings::instance().evaluationDate() = today;
    const DayCounter days = Actual365Fixed();  // t = days / 365, as the pricer has it
    const Handle<Quote> spot(ext::make_shared<SimpleQuote>(o.spot));
    // Continuously compounded, as the pricer's rate and dividend yield are.
    const Handle<YieldTermStructure> rate(ext::make_shared<FlatForward>(today, o.rate / 100, days));
    const Handle<YieldTermStructure> dividend(ext::make_shared<FlatForward>(today, o.dividend / 100, days));
    const Handle<BlackVolTermStructure> volatility(
        ext::make_shared<BlackConstantVol>(today, NullCalendar(), o.volatility / 100, days));
    const auto process = ext::make_shared<BlackScholesMertonProcess>(spot, dividend, rate, volatility);
    const QuantLib::Option::Type type = o.put ? QuantLib::Option::Put : QuantLib::Option::Call;
    EuropeanOption option(ext::make_shared<PlainVanillaPayoff>(type, o.strike),
                          ext::make_shared<EuropeanExercise>(today + static_cast<QuantLib::Integer>(o.days)));
    option.setPricingEngine(ext::make_shared<AnalyticEuropeanEngine>(process));
    // QuantLib's vega and rho are per unit of volatility and of rate.
    return {option.NPV(),        option.delta(),       option.gamma(),
            option.vega() / 100, option.thetaPerDay(), option.rho() / 100};
}

class AgainstQuantLib : public testing::TestWithParam<Option> {};

TEST_P(AgainstQuantLib, price_and_greeks_agree_to_the_normal_approximation_s_accuracy)
{
    const Option& o = GetParam();
    const Values want = FromQuantLib(o);
    const double t = o.days / 365.0, r = o.rate / 100, q = o.dividend / 100;
    const double a = o.spot * std::exp(-q * t), b = o.strike * std::exp(-r * t);

    tavrix::OptionValues v;
    tavrix::PriceOptions(v, o.strike, o.spot, o.days, o.volatility, o.rate, o.dividend);
    const tavrix::OptionGreeks g =
        tavrix::GreeksOf(tavrix::TermsOf({o.strike, o.spot, o.days, 0, o.rate, o.put, o.dividend}), o.volatility);
    const auto slack = [](double approximation, double value) { return approximation + kRounding * std::fabs(value); };

    EXPECT_NEAR(want.price, o.put ? v.put : v.call, slack(kNormalError * (a + b), want.price));
    EXPECT_NEAR(want.delta, g.delta, slack(kNormalError * std::exp(-q * t), want.delta));
    EXPECT_NEAR(want.gamma, g.gamma, slack(0, want.gamma));
    EXPECT_NEAR(want.vega, g.vega, slack(0, want.vega));
    EXPECT_NEAR(want.theta, g.theta, slack(kNormalError * (std::fabs(r) * b + std::fabs(q) * a) / 365, want.theta));
    EXPECT_NEAR(want.rho, g.rho, slack(kNormalError * t * b / 100, want.rho));
}

// The options of the central-difference test, and more where QuantLib's
// exact normal shows most: long and one-day expiries, high dividends, index
// levels.
std::vector<Option> Cases()
{
    std::vector<Option> cases(std::begin(tavrix::test::kGreeksCases), std::end(tavrix::test::kGreeksCases));
    cases.insert(cases.end(), {{"call_ten_years_high_dividend", false, 50, 100, 3650, 35, 5, 8},
                               {"put_one_day_high_dividend", true, 100, 100, 1, 60, 0, 10},
                               {"call_on_an_index", false, 2400, 2500, 60, 18, 3, 1.8},
                               {"put_on_an_index", true, 2500, 2400, 120, 22, 4.5, 2},
                               {"call_dividend_above_the_rate", false, 100, 95, 270, 28, 1, 6}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, AgainstQuantLib, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Option>& info) { return std::string(info.param.name); });

}  // namespace
