// The calculator window's command table: which button and which window-menu
// entry runs which handler, whatever the toolkit.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/form/calculator_commands.h"
#include "ui/form/resource_ids.h"

namespace tavrix::test {
namespace {

class RecordingWindow : public CalculatorCommands {
public:
    void OnCalculate() override { ran.push_back("Calculate"); }
    void OnHomePage() override { ran.push_back("HomePage"); }
    void OnFeeds() override { ran.push_back("Feeds"); }
    void OnAboutBox() override { ran.push_back("AboutBox"); }

    std::vector<std::string> ran;
};

struct Binding {
    int id;
    const char* button;  // the handler a button with this id runs, "" for none
    const char* menu;    // the handler a window-menu entry with this id runs
};

TEST(CalculatorCommands, each_id_runs_its_own_handler_and_no_other)
{
    const Binding bindings[] = {
        {IDC_CALCULATE, "Calculate", ""},
        {IDC_HOME_PAGE, "HomePage", ""},
        {IDC_FEEDS, "Feeds", ""},
        {IDM_ABOUTBOX, "", "AboutBox"},
        // The dialog's own commands and the other controls are not the
        // calculator's to handle.
        {IDOK, "", ""},
        {IDCANCEL, "", ""},
        {IDC_OPTION_TYPE, "", ""},
        {IDC_SPOT_PRICE, "", ""},
        // A system command with its low bits set is not the entry's id; the
        // Win32 window masks them off before it asks.
        {IDM_ABOUTBOX | 0x3, "", ""},
    };
    for (const Binding& binding : bindings) {
        SCOPED_TRACE(binding.id);
        for (const bool fromMenu : {false, true}) {
            RecordingWindow window;
            const std::string expected = fromMenu ? binding.menu : binding.button;
            const bool ran = fromMenu ? RunMenuCommand(window, binding.id) : RunButtonCommand(window, binding.id);
            EXPECT_EQ(ran, !expected.empty()) << (fromMenu ? "menu" : "button");
            EXPECT_EQ(window.ran, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
                << (fromMenu ? "menu" : "button");
        }
    }
}

}  // namespace
}  // namespace tavrix::test
