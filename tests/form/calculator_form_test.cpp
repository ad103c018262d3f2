#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "fake_controls.h"
#include "ui/form/calculator_form.h"
#include "ui/form/resource_ids.h"

namespace {

using namespace tavrix;

// A form whose controls show the defaults, as the window does after start.
class Form : public testing::Test {
protected:
    void SetUp() override
    {
        form.UpdateData(controls, false);
        controls.selected = Call;
        controls.textWrites.clear();
    }

    void Type(int id, const std::string& text) { controls.texts[id] = text; }
    std::string Shown(int id) const { return controls.ControlText(id); }

    CalculatorForm form;
    FakeControls controls;
};

TEST(FormDefaults, are_written_to_the_controls_in_their_display_form)
{
    CalculatorForm form;
    FakeControls controls;
    form.m_optionType = Call;
    ASSERT_TRUE(form.UpdateData(controls, false));
    EXPECT_EQ("263.95", controls.texts[IDC_SPOT_PRICE]);
    EXPECT_EQ("250", controls.texts[IDC_STRIKE_PRICE]);
    EXPECT_EQ("", controls.ControlText(IDC_IMPLIED_VOLATILITY));
    EXPECT_EQ("0.34", controls.texts[IDC_RISK_FREE_RATE]);
    EXPECT_EQ("17", controls.texts[IDC_DAYS]);
    EXPECT_EQ("17.54", controls.texts[IDC_OPTION_PRICE]);
    EXPECT_EQ(Call, controls.selected);
    EXPECT_TRUE(controls.messages.empty());
}

TEST_F(Form, calculate_on_the_defaults_shows_the_call_and_the_put_volatility)
{
    form.OnCalculate(controls);
    EXPECT_EQ("39.98%", Shown(IDC_IMPLIED_VOLATILITY));

    controls.selected = Put;
    form.OnCalculate(controls);
    EXPECT_EQ("108.24%", Shown(IDC_IMPLIED_VOLATILITY));
    EXPECT_TRUE(controls.messages.empty());
}

TEST_F(Form, calculate_takes_strike_and_spot_in_their_own_boxes)
{
    // Swapping strike and spot would turn this put into an in-the-money one.
    Type(IDC_SPOT_PRICE, "245");
    Type(IDC_DAYS, "30");
    Type(IDC_OPTION_PRICE, "9.8");
    controls.selected = Put;
    form.OnCalculate(controls);
    EXPECT_EQ("24.96%", Shown(IDC_IMPLIED_VOLATILITY));
}

TEST_F(Form, calculate_shows_the_ends_of_the_bracket_for_unreachable_prices)
{
    Type(IDC_OPTION_PRICE, "0");
    form.OnCalculate(controls);
    EXPECT_EQ("0.00%", Shown(IDC_IMPLIED_VOLATILITY));

    Type(IDC_OPTION_PRICE, "1000");
    form.OnCalculate(controls);
    EXPECT_EQ("500.00%", Shown(IDC_IMPLIED_VOLATILITY));
}

TEST_F(Form, unknown_option_type_shows_zero_without_searching)
{
    controls.selected = -1;
    form.OnCalculate(controls);
    EXPECT_EQ("0.00%", Shown(IDC_IMPLIED_VOLATILITY));
    EXPECT_EQ(-1, form.m_optionType);
    EXPECT_TRUE(controls.messages.empty());
}

TEST_F(Form, write_back_replaces_typed_text_by_the_display_form)
{
    Type(IDC_SPOT_PRICE, "263.95abc");
    Type(IDC_STRIKE_PRICE, "250.000");
    Type(IDC_RISK_FREE_RATE, " 3.4e-1");
    Type(IDC_DAYS, "17.0 days");
    Type(IDC_OPTION_PRICE, "0.00001");
    form.OnCalculate(controls);
    EXPECT_EQ("263.95", Shown(IDC_SPOT_PRICE));
    EXPECT_EQ("250", Shown(IDC_STRIKE_PRICE));
    EXPECT_EQ("0.34", Shown(IDC_RISK_FREE_RATE));
    EXPECT_EQ("17", Shown(IDC_DAYS));
    EXPECT_EQ("1e-005", Shown(IDC_OPTION_PRICE));
    EXPECT_DOUBLE_EQ(0.00001, form.m_optionPrice);
}

TEST_F(Form, write_back_leaves_unchanged_boxes_alone)
{
    form.OnCalculate(controls);
    // Only the result box changed; rewriting the others would move their
    // caret and drop their selection.
    EXPECT_EQ(std::vector<int>{IDC_IMPLIED_VOLATILITY}, controls.textWrites);
}

TEST_F(Form, result_box_text_is_read_as_it_stands_and_replaced_by_the_result)
{
    Type(IDC_IMPLIED_VOLATILITY, "  whatever, 12%");
    ASSERT_TRUE(form.UpdateData(controls, true));
    EXPECT_EQ("  whatever, 12%", form.m_impliedVolatility);
    form.OnCalculate(controls);
    EXPECT_EQ("39.98%", Shown(IDC_IMPLIED_VOLATILITY));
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

constexpr const char* kNumber = "Please enter a number.";
constexpr const char* kPriceRange = "Please enter a number between 0 and 100000.";
constexpr const char* kRateRange = "Please enter a number between 0 and 100.";
constexpr const char* kDaysRange = "Please enter a number between 0 and 5000.";

// The exchange order, so that "later" has a meaning.
const int kOrder[] = {IDC_SPOT_PRICE, IDC_STRIKE_PRICE, IDC_RISK_FREE_RATE, IDC_DAYS, IDC_OPTION_PRICE};
const std::map<int, double CalculatorForm::*> kMembers = {
    {IDC_SPOT_PRICE, &CalculatorForm::m_spotPrice},     {IDC_STRIKE_PRICE, &CalculatorForm::m_strikePrice},
    {IDC_RISK_FREE_RATE, &CalculatorForm::m_riskFreeRate}, {IDC_DAYS, &CalculatorForm::m_days},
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
        BadField{"empty_spot_box_asks_for_a_number", IDC_SPOT_PRICE, "", kNumber, &CalculatorForm::m_spotPrice, 263.95},
        BadField{"word_in_strike_box_asks_for_a_number", IDC_STRIKE_PRICE, "abc", kNumber,
                 &CalculatorForm::m_strikePrice, 250},
        BadField{"lone_point_in_rate_box_asks_for_a_number", IDC_RISK_FREE_RATE, ".", kNumber,
                 &CalculatorForm::m_riskFreeRate, 0.34},
        BadField{"lone_sign_in_days_box_asks_for_a_number", IDC_DAYS, " -", kNumber, &CalculatorForm::m_days, 17},
        BadField{"empty_option_price_box_asks_for_a_number", IDC_OPTION_PRICE, "", kNumber,
                 &CalculatorForm::m_optionPrice, 17.54},
        BadField{"inf_is_not_a_number", IDC_OPTION_PRICE, "inf", kNumber, &CalculatorForm::m_optionPrice, 17.54},
        BadField{"spot_above_range_is_kept_and_named", IDC_SPOT_PRICE, "100001", kPriceRange,
                 &CalculatorForm::m_spotPrice, 100001},
        BadField{"negative_spot_is_out_of_range", IDC_SPOT_PRICE, "-0.5", kPriceRange, &CalculatorForm::m_spotPrice,
                 -0.5},
        BadField{"strike_above_range_is_kept_and_named", IDC_STRIKE_PRICE, "100001", kPriceRange,
                 &CalculatorForm::m_strikePrice, 100001},
        BadField{"rate_above_100_is_out_of_range", IDC_RISK_FREE_RATE, "100.5", kRateRange,
                 &CalculatorForm::m_riskFreeRate, 100.5},
        BadField{"negative_days_are_out_of_range", IDC_DAYS, "-1", kDaysRange, &CalculatorForm::m_days, -1},
        BadField{"days_above_5000_are_out_of_range", IDC_DAYS, "5000.01", kDaysRange, &CalculatorForm::m_days,
                 5000.01},
        BadField{"huge_spot_reads_as_infinity_and_is_out_of_range", IDC_SPOT_PRICE, "1e999", kPriceRange,
                 &CalculatorForm::m_spotPrice, std::numeric_limits<double>::infinity()}),
    [](const testing::TestParamInfo<BadField>& info) { return std::string(info.param.name); });

TEST_F(Form, first_failing_field_wins)
{
    Type(IDC_STRIKE_PRICE, "x");
    Type(IDC_DAYS, "-1");
    EXPECT_FALSE(form.UpdateData(controls, true));
    EXPECT_EQ(std::vector<std::string>{kNumber}, controls.messages);
    EXPECT_EQ(IDC_STRIKE_PRICE, controls.focused);
    EXPECT_EQ(17.0, form.m_days);
}

TEST_F(Form, failed_calculate_keeps_everything_the_user_typed)
{
    Type(IDC_IMPLIED_VOLATILITY, "12.34%");
    Type(IDC_SPOT_PRICE, "264.5000");
    Type(IDC_DAYS, "abc");
    Type(IDC_OPTION_PRICE, "20.000");
    controls.selected = Put;

    form.OnCalculate(controls);

    EXPECT_EQ(std::vector<std::string>{kNumber}, controls.messages);
    EXPECT_EQ(IDC_DAYS, controls.focused);
    EXPECT_TRUE(controls.textWrites.empty()) << "no box may be rewritten";
    EXPECT_EQ("12.34%", Shown(IDC_IMPLIED_VOLATILITY));
    EXPECT_EQ("264.5000", Shown(IDC_SPOT_PRICE));
    EXPECT_EQ("abc", Shown(IDC_DAYS));
    EXPECT_EQ("20.000", Shown(IDC_OPTION_PRICE));
    EXPECT_EQ(Put, controls.selected);
}

TEST_F(Form, failed_range_check_in_calculate_keeps_the_result_box)
{
    Type(IDC_IMPLIED_VOLATILITY, "39.98%");
    Type(IDC_RISK_FREE_RATE, "100.5");
    form.OnCalculate(controls);
    EXPECT_EQ(std::vector<std::string>{kRateRange}, controls.messages);
    EXPECT_EQ("39.98%", Shown(IDC_IMPLIED_VOLATILITY));
    EXPECT_EQ("100.5", Shown(IDC_RISK_FREE_RATE));
    EXPECT_TRUE(controls.textWrites.empty());
}

}  // namespace
