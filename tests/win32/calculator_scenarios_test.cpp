// The shared calculator scenarios on the Win32 dialog's real controls: the
// texts put into the boxes, the Calculate button's command, and then what
// the boxes show, the warning box and the focus.

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/form/calculator_scenarios.h"
#include "tests/win32/calculator_dialog_fixture.h"

namespace tavrix::test {
namespace {

class CalculatorDialogScenarioTest : public CalculatorDialogTest,
                                     public testing::WithParamInterface<CalculatorScenario> {};

TEST_P(CalculatorDialogScenarioTest, calculate_shows_the_result_or_says_which_box_is_wrong)
{
    const CalculatorScenario& scenario = GetParam();
    HWND window = Open();
    ASSERT_TRUE(window);
    for (const BoxText& box : scenario.typed)
        SetWindowTextW(GetDlgItem(window, box.id), Utf16FromUtf8(box.text).c_str());
    HWND list = GetDlgItem(window, IDC_OPTION_TYPE);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(scenario.optionType), 0);

    if (scenario.message.empty()) {
        // Sent rather than posted, so that it returns once the command has
        // run; a message box nobody expected holds it until the time-out.
        DWORD_PTR ignored = 0;
        EXPECT_NE(SendMessageTimeoutW(window, WM_COMMAND, MAKEWPARAM(IDC_CALCULATE, BN_CLICKED), 0, SMTO_NORMAL, 10000,
                                      &ignored),
                  0)
            << "Calculate did not come back";
    } else {
        Command(window, IDC_CALCULATE);
        EXPECT_EQ(Utf8FromUtf16(DismissWarning(*run, window)), scenario.message);
        // Focused, with all its text selected, once the box has gone.
        HWND box = GetDlgItem(window, scenario.focus);
        const std::pair<DWORD, DWORD> all{0, static_cast<DWORD>(WindowText(box).size())};
        EXPECT_TRUE(WaitFor([&] { return run->Focus() == box && Selection(box) == all; }))
            << "focus " << GetDlgCtrlID(run->Focus()) << ", selection " << Selection(box).first << "-"
            << Selection(box).second;
    }

    for (const auto& [id, text] : ExpectedTexts(scenario))
        EXPECT_EQ(Utf8FromUtf16(WindowText(GetDlgItem(window, id))), text) << "control " << id;
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), scenario.optionType);
    EXPECT_TRUE(run->Running());
    Cancel(window);
}

INSTANTIATE_TEST_SUITE_P(Shared, CalculatorDialogScenarioTest, testing::ValuesIn(CalculatorScenarios()),
                         ScenarioName());

}  // namespace
}  // namespace tavrix::test
