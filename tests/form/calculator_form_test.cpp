// The calculator form on in-memory controls: the shared scenarios, the
// opening of the window, and what a read leaves in the members.

#include <algorithm>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/form/calculator_scenarios.h"
#include "tests/form/fake_controls.h"
#include "ui/form/calculator_form.h"
#include "ui/form/resource_ids.h"

namespace tavrix::test {
namespace {

// A form whose controls show what the window shows when it opens.
class Form : public testing::Test {
protected:
    void SetUp() override
    {
        form.InitControls(controls);
        controls.textWrites.clear();
    }

    void Type(int id, const std::string& text) { controls.texts[id] = text; }

    CalculatorForm form;
    FakeControls controls;
};

TEST(FormOpening, fills_the_list_from_the_option_types_and_shows_the_defaults_with_call_selected)
{
    CalculatorForm form;
    FakeControls controls;
    form.m_optionType = Put;
    form.InitControls(controls);
    EXPECT_EQ(controls.listEntries, (std::vector<std::string>{"Call", "Put"}));
    EXPECT_EQ(Call, controls.selected);
    EXPECT_EQ(Call, form.m_optionType);
    for (const BoxText& box : OpeningTexts())
        EXPECT_EQ(box.text, controls.ControlText(box.id)) << "control " << box.id;
    EXPECT_TRUE(controls.messages.empty());
}

class Scenario : public Form, public testing::WithParamInterface<CalculatorScenario> {};

TEST_P(Scenario, calculate_shows_what_the_user_expects_and_rewrites_only_boxes_that_change)
{
    const CalculatorScenario& scenario = GetParam();
    for (const BoxText& box : scenario.typed)
        Type(box.id, box.text);
    controls.selected = scenario.optionType;

    form.OnCalculate(controls);

    for (const auto& [id, text] : ExpectedTexts(scenario))
        EXPECT_EQ(text, controls.ControlText(id)) << "control " << id;
    std::vector<int> changed;
    for (const BoxText& box : scenario.shown)
        changed.push_back(box.id);
    std::sort(changed.begin(), changed.end());
    std::vector<int> written = controls.textWrites;
    std::sort(written.begin(), written.end());
    EXPECT_EQ(changed, written) << "a box was rewritten with its own text, or not at all";
    EXPECT_EQ(scenario.optionType, controls.selected);
    if (scenario.message.empty()) {
        EXPECT_TRUE(controls.messages.empty());
    } else {
        EXPECT_EQ(std::vector<std::string>{scenario.message}, controls.messages);
        EXPECT_EQ(scenario.focus, controls.focused);
        EXPECT_TRUE(controls.focusAfterMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, Scenario, testing::ValuesIn(CalculatorScenarios()), ScenarioName());

TEST_F(Form, unknown_option_type_shows_zero_without_searching)
{
    controls.selected = -1;
    form.OnCalculate(controls);
    EXPECT_EQ("0.00%", controls.ControlText(IDC_IMPLIED_VOLATILITY));
    EXPECT_EQ(-1, form.m_optionType);
    EXPECT_TRUE(controls.messages.empty());
}

TEST_F(Form, reads_every_field_at_full_precision)
{
    Type(IDC_IMPLIED_VOLATILITY, "  whatever, 12%");
    Type(IDC_OPTION_PRICE, "0.00001");
    Type(IDC_RISK_FREE_RATE, " 3.4e-1");
    ASSERT_TRUE(form.UpdateData(controls, true));
    EXPECT_EQ("  whatever, 12%", form.m_impliedVolatility);
    EXPECT_EQ(0.00001, form.m_optionPrice);
    EXPECT_EQ(0.34, form.m_riskFreeRate);
}

TEST_F(Form, every_bound_is_inclusive)
{
    Type(IDC_SPOT_PRICE, "100000");
    Type(IDC_STRIKE_PRICE, "0");
    Type(IDC_RISK_FREE_RATE, "100");
    Type(IDC_DAYS, "5000");
    EXPECT_TRUE(form.UpdateData(controls, true));
    Type(IDC_SPOT_PRICE, "0");
    Type(IDC_STRIKE_PRICE, "100000");
    Type(IDC_RISK_FREE_RATE, "0");
    Type(IDC_DAYS, "0");
    EXPECT_TRUE(form.UpdateData(controls, true));
    EXPECT_TRUE(controls.messages.empty());
    EXPECT_EQ(0.0, form.m_days);
}

TEST_F(Form, option_price_takes_any_number)
{
    for (const char* text : {"-5", "1e300", "1e999"}) {
        Type(IDC_OPTION_PRICE, text);
        EXPECT_TRUE(form.UpdateData(controls, true)) << text;
    }
    EXPECT_EQ(std::numeric_limits<double>::infinity(), form.m_optionPrice);
    EXPECT_TRUE(controls.messages.empty());
}

// Reading stops at the first bad field: it shows one message, focuses and
// selects that box, and leaves the members of every later field as they were.
struct BadField {
    const char* name;
    int id;
    const char* text;
    const char* message;
    double CalculatorForm::*member;
    double storedValue;  // what the member holds afterwards
};

std::ostream& operator<<(std::ostream& os, const BadField& f) { return os << f.name; }

class ReadFailure : public Form, public testing::WithParamInterface<BadField> {};

// The exchange order, so that "later" has a meaning.
const int kOrder[] = {IDC_SPOT_PRICE, IDC_STRIKE_PRICE, IDC_RISK_FREE_RATE, IDC_DAYS, IDC_OPTION_PRICE};
const std::map<int, double CalculatorForm::*> kMembers = {{IDC_SPOT_PRICE, &CalculatorForm::m_spotPrice},
                                                          {IDC_STRIKE_PRICE, &CalculatorForm::m_strikePrice},
                                                          {IDC_RISK_FREE_RATE, &CalculatorForm::m_riskFreeRate},
                                                          {IDC_DAYS, &CalculatorForm::m_days},
                                                          {IDC_OPTION_PRICE, &CalculatorForm::m_optionPrice}};

TEST_P(ReadFailure, shows_one_message_selects_the_box_and_stops)
{
    const BadField& bad = GetParam();
    // Valid new values everywhere, so that any field read after the bad
    // one would visibly change its member.
    for (int id : kOrder)
        Type(id, "7");
    Type(bad.id, bad.text);
    controls.selected = Put;

    EXPECT_FALSE(form.UpdateData(controls, true));

    EXPECT_EQ(std::vector<std::string>{bad.message}, controls.messages);
    EXPECT_EQ(bad.id, controls.focused);
    EXPECT_TRUE(controls.focusAfterMessage);
    EXPECT_EQ(bad.storedValue, form.*bad.member);

    bool after = false;
    for (int id : kOrder) {
        if (id == bad.id) {
            after = true;
            continue;
        }
        const double defaultValue = CalculatorForm().*kMembers.at(id);
        EXPECT_EQ(after ? defaultValue : 7.0, form.*kMembers.at(id)) << "control " << id;
    }
    EXPECT_EQ(Call, form.m_optionType);  // the list is read last
}

INSTANTIATE_TEST_SUITE_P(
    EachField, ReadFailure,
    testing::Values(
        BadField{"empty_spot_box_asks_for_a_number", IDC_SPOT_PRICE, "", kEnterNumber, &CalculatorForm::m_spotPrice,
                 263.95},
        BadField{"word_in_strike_box_asks_for_a_number", IDC_STRIKE_PRICE, "abc", kEnterNumber,
                 &CalculatorForm::m_strikePrice, 250},
        BadField{"lone_point_in_rate_box_asks_for_a_number", IDC_RISK_FREE_RATE, ".", kEnterNumber,
                 &CalculatorForm::m_riskFreeRate, 0.34},
        BadField{"lone_sign_in_days_box_asks_for_a_number", IDC_DAYS, " -", kEnterNumber, &CalculatorForm::m_days, 17},
        BadField{"empty_option_price_box_asks_for_a_number", IDC_OPTION_PRICE, "", kEnterNumber,
                 &CalculatorForm::m_optionPrice, 17.54},
        BadField{"inf_is_not_a_number", IDC_OPTION_PRICE, "inf", kEnterNumber, &CalculatorForm::m_optionPrice, 17.54},
        BadField{"spot_above_range_is_kept_and_named", IDC_SPOT_PRICE, "100001", kPriceRangeMessage,
                 &CalculatorForm::m_spotPrice, 100001},
        BadField{"negative_spot_is_out_of_range", IDC_SPOT_PRICE, "-0.5", kPriceRangeMessage,
                 &CalculatorForm::m_spotPrice, -0.5},
        BadField{"strike_above_range_is_kept_and_named", IDC_STRIKE_PRICE, "100001", kPriceRangeMessage,
                 &CalculatorForm::m_strikePrice, 100001},
        BadField{"rate_above_100_is_out_of_range", IDC_RISK_FREE_RATE, "100.5", kRateRangeMessage,
                 &CalculatorForm::m_riskFreeRate, 100.5},
        BadField{"negative_days_are_out_of_range", IDC_DAYS, "-1", kDaysRangeMessage, &CalculatorForm::m_days, -1},
        BadField{"days_above_5000_are_out_of_range", IDC_DAYS, "5000.01", kDaysRangeMessage, &CalculatorForm::m_days,
                 5000.01},
        BadField{"huge_spot_reads_as_infinity_and_is_out_of_range", IDC_SPOT_PRICE, "1e999", kPriceRangeMessage,
                 &CalculatorForm::m_spotPrice, std::numeric_limits<double>::infinity()}),
    [](const testing::TestParamInfo<BadField>& info) { return std::string(info.param.name); });

TEST_F(Form, first_failing_field_wins)
{
    Type(IDC_STRIKE_PRICE, "x");
    Type(IDC_DAYS, "-1");
    EXPECT_FALSE(form.UpdateData(controls, true));
    EXPECT_EQ(std::vector<std::string>{kEnterNumber}, controls.messages);
    EXPECT_EQ(IDC_STRIKE_PRICE, controls.focused);
    EXPECT_EQ(17.0, form.m_days);
}

}  // namespace
}  // namespace tavrix::test
