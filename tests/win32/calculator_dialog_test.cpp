// The Win32 calculator dialog on the real dialog manager: how it opens, its
// icons, system menu and About box, OK and Cancel, and its controls as the
// form sees them. Driven with the messages that the keyboard and the dialog
// manager send, and read through its windows.

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/form/calculator_scenarios.h"
#include "tests/win32/calculator_dialog_fixture.h"

namespace tavrix::test {
namespace {

TEST_F(CalculatorDialogTest, opens_centred_with_call_the_defaults_and_the_focus_on_the_list)
{
    HWND window = Open();
    ASSERT_TRUE(window);

    for (const BoxText& box : OpeningTexts())
        EXPECT_EQ(Utf8FromUtf16(WindowText(GetDlgItem(window, box.id))), box.text) << box.id;
    HWND list = GetDlgItem(window, IDC_OPTION_TYPE);
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2);
    wchar_t entry[16] = L"";
    SendMessageW(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_STREQ(entry, L"Call");
    SendMessageW(list, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
    EXPECT_STREQ(entry, L"Put");
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), Call);
    EXPECT_EQ(run->Focus(), list);
    EXPECT_EQ(dialog.m_optionTypeCombo, list);

    RECT rect;
    RECT area;
    GetWindowRect(window, &rect);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_NEAR(rect.left + rect.right, area.left + area.right, 1);
    EXPECT_NEAR(rect.top + rect.bottom, area.top + area.bottom, 1);

    Cancel(window);
}

TEST_F(CalculatorDialogTest, carries_the_application_icon_big_and_small)
{
    HWND window = Open();
    ASSERT_TRUE(window);
    const std::pair<WPARAM, int> kIcons[] = {{ICON_BIG, GetSystemMetrics(SM_CXICON)},
                                             {ICON_SMALL, GetSystemMetrics(SM_CXSMICON)}};
    for (const auto& [which, size] : kIcons) {
        auto* icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
        ASSERT_TRUE(icon) << which;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size) << which;
        EXPECT_EQ(bitmap.bmHeight, size) << which;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    Cancel(window);
}

TEST_F(CalculatorDialogTest, system_menu_ends_with_a_separator_and_the_about_entry)
{
    HWND window = Open();
    ASSERT_TRUE(window);
    HMENU menu = GetSystemMenu(window, FALSE);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    MENUITEMINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, count - 2, TRUE, &separator));
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
    wchar_t text[64] = L"";
    GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&About Tavrix...");
    EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
    Cancel(window);
}

TEST_F(CalculatorDialogTest, about_command_shows_the_about_box_over_the_disabled_calculator)
{
    HWND window = Open();
    ASSERT_TRUE(window);
    // The system adds its own bits in the low four to a menu command.
    for (WPARAM command : {WPARAM{IDM_ABOUTBOX}, WPARAM{IDM_ABOUTBOX | 0x3}}) {
        PostMessageW(window, WM_SYSCOMMAND, command, 0);
        HWND about = run->WaitForWindow(L"About Tavrix");
        ASSERT_TRUE(about) << command;
        EXPECT_EQ(GetWindow(about, GW_OWNER), window);
        EXPECT_FALSE(IsWindowEnabled(window));
        EXPECT_EQ(WindowText(GetDlgItem(about, IDOK)), L"OK");
        RECT outer;
        RECT inner;
        GetWindowRect(window, &outer);
        GetWindowRect(about, &inner);
        EXPECT_NEAR(inner.left + inner.right, outer.left + outer.right, 1);
        EXPECT_NEAR(inner.top + inner.bottom, outer.top + outer.bottom, 1);
        // Enter in the About box.
        Command(about, IDOK);
        EXPECT_TRUE(run->WaitUntilGone(L"About Tavrix"));
        EXPECT_TRUE(IsWindowEnabled(window));
        EXPECT_TRUE(run->Running());
    }
    Cancel(window);
}

TEST_F(CalculatorDialogTest, other_system_commands_take_their_usual_course)
{
    HWND window = Open();
    ASSERT_TRUE(window);
    // Close on the system menu, the close box and Alt+F4 all arrive as this.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(run->Result(), IDCANCEL);
}

TEST_F(CalculatorDialogTest, ok_ends_the_dialog_only_once_every_box_reads)
{
    HWND window = Open();
    ASSERT_TRUE(window);
    HWND spot = GetDlgItem(window, IDC_SPOT_PRICE);
    HWND strike = GetDlgItem(window, IDC_STRIKE_PRICE);

    SetWindowTextW(spot, L"");
    Command(window, IDOK);
    EXPECT_EQ(DismissWarning(*run, window), L"Please enter a number.");
    EXPECT_TRUE(run->Running());
    EXPECT_TRUE(IsWindowEnabled(window));
    // Focused once the box has gone.
    EXPECT_TRUE(WaitFor([&] { return run->Focus() == spot; }));

    // The whole bad text is selected, ready to be typed over.
    SetWindowTextW(spot, L"263.95");
    SetWindowTextW(strike, L"100001");
    Command(window, IDOK);
    EXPECT_EQ(DismissWarning(*run, window), L"Please enter a number between 0 and 100000.");
    EXPECT_TRUE(WaitFor([&] { return run->Focus() == strike; }));
    EXPECT_EQ(Selection(strike), (std::pair<DWORD, DWORD>{0, 6}));
    EXPECT_TRUE(run->Running());

    SetWindowTextW(strike, L"250");
    Command(window, IDOK);
    EXPECT_EQ(run->Result(), IDOK);
    // OK reads the form and does not calculate.
    EXPECT_EQ(dialog.m_strikePrice, 250.0);
    EXPECT_EQ(dialog.m_impliedVolatility, "");
}

TEST_F(CalculatorDialogTest, cancel_ends_the_dialog_without_reading)
{
    HWND window = Open();
    ASSERT_TRUE(window);
    SetWindowTextW(GetDlgItem(window, IDC_SPOT_PRICE), L"not a number");
    Cancel(window);
    EXPECT_EQ(dialog.m_spotPrice, 263.95);
}

TEST_F(CalculatorDialogTest, calculate_leaves_the_caret_and_selection_of_unchanged_boxes_alone)
{
    HWND window = Open();
    ASSERT_TRUE(window);
    HWND spot = GetDlgItem(window, IDC_SPOT_PRICE);
    HWND strike = GetDlgItem(window, IDC_STRIKE_PRICE);
    SendMessageW(spot, EM_SETSEL, 1, 4);
    SetWindowTextW(strike, L"250.000");

    Command(window, IDC_CALCULATE);
    ASSERT_TRUE(WaitFor([&] { return WindowText(GetDlgItem(window, IDC_IMPLIED_VOLATILITY)) != L""; }));
    EXPECT_EQ(WindowText(strike), L"250");
    // Left alone, so its selection stays.
    EXPECT_EQ(WindowText(spot), L"263.95");
    EXPECT_EQ(Selection(spot), (std::pair<DWORD, DWORD>{1, 4}));
    Cancel(window);
}

TEST_F(CalculatorDialogTest, controls_speak_utf8_to_the_form_and_utf16_to_windows)
{
    HWND window = Open();
    ASSERT_TRUE(window);
    HWND result = GetDlgItem(window, IDC_IMPLIED_VOLATILITY);
    // Beyond Latin-1 and beyond the 16-bit plane.
    SetWindowTextW(result, L"\u00e9t\u00e9 \u2248 40 % \U0001F600");
    EXPECT_EQ(dialog.ControlText(IDC_IMPLIED_VOLATILITY), "\u00e9t\u00e9 \u2248 40 % \U0001F600");
    dialog.SetControlText(IDC_IMPLIED_VOLATILITY, "\u00fcber \u20ac");
    EXPECT_EQ(WindowText(result), L"\u00fcber \u20ac");

    EXPECT_EQ(dialog.SelectedIndex(IDC_OPTION_TYPE), Call);
    dialog.SetSelectedIndex(IDC_OPTION_TYPE, Put);
    EXPECT_EQ(dialog.SelectedIndex(IDC_OPTION_TYPE), Put);
    dialog.SetSelectedIndex(IDC_OPTION_TYPE, -1);
    EXPECT_EQ(dialog.SelectedIndex(IDC_OPTION_TYPE), -1);
    Cancel(window);
}

TEST(CalculatorDialog, two_runs_start_from_the_same_defaults)
{
    for (int i = 0; i < 2; ++i) {
        win32::CTavrixDlg dialog(kProgram);
        ModalRun run(dialog);
        HWND window = run.WaitForWindow(kCaption);
        ASSERT_TRUE(window);
        EXPECT_EQ(WindowText(GetDlgItem(window, IDC_OPTION_PRICE)), L"17.54");
        SetWindowTextW(GetDlgItem(window, IDC_OPTION_PRICE), L"20");
        Command(window, IDOK);
        EXPECT_EQ(run.Result(), IDOK);
        EXPECT_EQ(dialog.m_optionPrice, 20.0);
    }
}

}  // namespace
}  // namespace tavrix::test
