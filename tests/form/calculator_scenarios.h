// The calculator's scenarios as a user lives them: what is typed into the
// boxes and chosen in the list, then Calculate; what the boxes show
// afterwards, which message came and which box holds the focus. The form's
// tests run them on in-memory controls, the Qt and Win32 window tests on
// their real controls, so the numbers are pinned once for every front end.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ui/form/option_type.h"
#include "ui/form/resource_ids.h"

namespace tavrix::test {

struct BoxText {
    int id;
    std::string text;
};

struct CalculatorScenario {
    std::string name;
    int optionType = Call;
    // Texts put into the boxes after the window opened, before Calculate.
    std::vector<BoxText> typed;
    // The boxes whose text Calculate changes, with their new text; every
    // other box keeps what it held.
    std::vector<BoxText> shown = {};
    // The one message Calculate shows; empty for none.
    std::string message = {};
    // After a message, the box that has the focus with all its text
    // selected.
    int focus = 0;
};

inline std::ostream& operator<<(std::ostream& os, const CalculatorScenario& scenario) { return os << scenario.name; }

// The edit boxes in the order the form exchanges them, and what each shows
// when the window opens.
inline const std::vector<BoxText>& OpeningTexts()
{
    static const std::vector<BoxText> texts = {
        {IDC_SPOT_PRICE, "263.95"},   {IDC_STRIKE_PRICE, "250"}, {IDC_IMPLIED_VOLATILITY, ""},
        {IDC_RISK_FREE_RATE, "0.34"}, {IDC_DAYS, "17"},          {IDC_OPTION_PRICE, "17.54"},
    };
    return texts;
}

inline constexpr const char* kEnterNumber = "Please enter a number.";
inline constexpr const char* kPriceRangeMessage = "Please enter a number between 0 and 100000.";
inline constexpr const char* kRateRangeMessage = "Please enter a number between 0 and 100.";
inline constexpr const char* kDaysRangeMessage = "Please enter a number between 0 and 5000.";

inline const std::vector<CalculatorScenario>& CalculatorScenarios()
{
    static const std::vector<CalculatorScenario> scenarios = {
        {"defaults_give_the_call_volatility", Call, {}, {{IDC_IMPLIED_VOLATILITY, "39.98%"}}},
        {"defaults_give_the_put_volatility", Put, {}, {{IDC_IMPLIED_VOLATILITY, "108.24%"}}},
        // Swapping strike and spot would turn this put into an in-the-money
        // one.
        {"put_takes_strike_and_spot_from_their_own_boxes",
         Put,
         {{IDC_SPOT_PRICE, "245"}, {IDC_DAYS, "30"}, {IDC_OPTION_PRICE, "9.8"}},
         {{IDC_IMPLIED_VOLATILITY, "24.96%"}}},
        {"text_after_a_number_is_ignored_and_dropped",
         Call,
         {{IDC_SPOT_PRICE, "263.95abc"}},
         {{IDC_SPOT_PRICE, "263.95"}, {IDC_IMPLIED_VOLATILITY, "39.98%"}}},
        {"typed_numbers_are_rewritten_in_their_plain_form",
         Call,
         {{IDC_STRIKE_PRICE, "250.000"}, {IDC_RISK_FREE_RATE, " 3.4e-1"}, {IDC_DAYS, "17.0 days"}},
         {{IDC_STRIKE_PRICE, "250"},
          {IDC_RISK_FREE_RATE, "0.34"},
          {IDC_DAYS, "17"},
          {IDC_IMPLIED_VOLATILITY, "39.98%"}}},
        {"tiny_option_price_is_written_in_exponent_form",
         Call,
         {{IDC_OPTION_PRICE, "0.00001"}},
         {{IDC_OPTION_PRICE, "1e-005"}, {IDC_IMPLIED_VOLATILITY, "0.00%"}}},
        {"negative_option_price_is_taken_and_gives_the_bottom_of_the_bracket",
         Call,
         {{IDC_OPTION_PRICE, "-5"}},
         {{IDC_IMPLIED_VOLATILITY, "0.00%"}}},
        {"price_below_any_volatility_gives_the_bottom_of_the_bracket",
         Call,
         {{IDC_OPTION_PRICE, "0"}},
         {{IDC_IMPLIED_VOLATILITY, "0.00%"}}},
        {"price_above_any_volatility_gives_the_top_of_the_bracket",
         Call,
         {{IDC_OPTION_PRICE, "1000"}},
         {{IDC_IMPLIED_VOLATILITY, "500.00%"}}},
        {"result_box_text_is_replaced_by_the_result",
         Call,
         {{IDC_IMPLIED_VOLATILITY, "  whatever, 12%"}},
         {{IDC_IMPLIED_VOLATILITY, "39.98%"}}},
        {"rate_of_100_is_within_its_range", Put, {{IDC_RISK_FREE_RATE, "100"}}, {{IDC_IMPLIED_VOLATILITY, "131.95%"}}},
        {"zero_days_are_within_their_range", Call, {{IDC_DAYS, "0"}}, {{IDC_IMPLIED_VOLATILITY, "500.00%"}}},
        {"strike_above_its_range_is_named_and_kept",
         Call,
         {{IDC_STRIKE_PRICE, "100001"}},
         {},
         kPriceRangeMessage,
         IDC_STRIKE_PRICE},
        {"rate_above_100_is_refused_and_the_last_result_stays",
         Call,
         {{IDC_IMPLIED_VOLATILITY, "39.98%"}, {IDC_RISK_FREE_RATE, "100.5"}},
         {},
         kRateRangeMessage,
         IDC_RISK_FREE_RATE},
        {"negative_days_are_refused", Call, {{IDC_DAYS, "-1"}}, {}, kDaysRangeMessage, IDC_DAYS},
        {"days_above_5000_are_refused", Call, {{IDC_DAYS, "5000.5"}}, {}, kDaysRangeMessage, IDC_DAYS},
        {"empty_option_price_asks_for_a_number", Call, {{IDC_OPTION_PRICE, ""}}, {}, kEnterNumber, IDC_OPTION_PRICE},
        {"empty_spot_asks_for_a_number", Call, {{IDC_SPOT_PRICE, ""}}, {}, kEnterNumber, IDC_SPOT_PRICE},
        {"word_in_spot_asks_for_a_number", Call, {{IDC_SPOT_PRICE, "abc"}}, {}, kEnterNumber, IDC_SPOT_PRICE},
        // Nothing the user typed is overwritten, before or after the bad box.
        {"failed_read_keeps_everything_typed",
         Put,
         {{IDC_IMPLIED_VOLATILITY, "12.34%"},
          {IDC_SPOT_PRICE, "264.5000"},
          {IDC_DAYS, "abc"},
          {IDC_OPTION_PRICE, "20.000"}},
         {},
         kEnterNumber,
         IDC_DAYS},
    };
    return scenarios;
}

// What every edit box shows after the scenario, by id: the opening text,
// then what was typed, then what Calculate wrote.
inline std::map<int, std::string> ExpectedTexts(const CalculatorScenario& scenario)
{
    std::map<int, std::string> texts;
    for (const std::vector<BoxText>* layer : {&OpeningTexts(), &scenario.typed, &scenario.shown}) {
        for (const BoxText& box : *layer)
            texts[box.id] = box.text;
    }
    return texts;
}

// The scenarios in which Calculate stops at a bad box.
inline std::vector<CalculatorScenario> FailingScenarios()
{
    std::vector<CalculatorScenario> failing;
    for (const CalculatorScenario& scenario : CalculatorScenarios()) {
        if (!scenario.message.empty())
            failing.push_back(scenario);
    }
    return failing;
}

// The scenario's name as GoogleTest's parameter name.
struct ScenarioName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        return info.param.name;
    }
};

}  // namespace tavrix::test
