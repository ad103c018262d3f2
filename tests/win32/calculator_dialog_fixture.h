// The Win32 calculator dialog started for a test as the program starts it,
// with the commands the keyboard sends and the warning box it shows at hand.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/utf16.h"
#include "tests/win32/modal_run.h"
#include "ui/layout/web_addresses.h"
#include "ui/win32/tavrix_dlg.h"

namespace tavrix::test {

inline const std::wstring kCaption = Utf16FromUtf8("Quorvane - " TAVRIX_HOME_HOST);
inline constexpr wchar_t kProgram[] = L"Tavrix Test";

// What the keyboard's Enter, Esc and the buttons arrive as.
inline void Command(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The message box the dialog shows: its text, after checking that it is a
// warning titled with the program's name over the disabled calculator; then
// dismissed with its OK button.
inline std::wstring DismissWarning(const ModalRun& run, HWND calculator)
{
    HWND box = run.WaitForWindow(kProgram);
    if (!box) {
        ADD_FAILURE() << "no message box";
        return {};
    }
    EXPECT_EQ(GetWindow(box, GW_OWNER), calculator);
    EXPECT_FALSE(IsWindowEnabled(calculator));
    // The box's icon is the system's exclamation mark.
    bool exclamation = false;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            exclamation =
                reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == LoadIconW(nullptr, IDI_EXCLAMATION);
    }
    EXPECT_TRUE(exclamation);
    // The text control of a message box.
    const std::wstring text = WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(run.WaitUntilGone(kProgram));
    return text;
}

class CalculatorDialogTest : public testing::Test {
protected:
    // Starts the dialog as the program does; its window once it is up.
    HWND Open()
    {
        run = std::make_unique<ModalRun>(dialog);
        return run->WaitForWindow(kCaption);
    }

    // Esc, which must end the dialog with IDCANCEL.
    void Cancel(HWND window)
    {
        Command(window, IDCANCEL);
        EXPECT_EQ(run->Result(), IDCANCEL);
    }

    win32::CTavrixDlg dialog{kProgram};
    // Ends before the dialog does.
    std::unique_ptr<ModalRun> run;
};

}  // namespace tavrix::test
