// The dialog manager's floor for the calculator on Windows: the same dialog
// template with the same common controls, filled with the same texts, run
// modally, and nothing else (no form, no numerics, no icon, no menu entry).

#include <windows.h>

#include <commctrl.h>

#include "res/resource.h"

namespace {

struct Text {
    int id;
    const wchar_t* text;
};

constexpr Text kTexts[] = {
    {IDC_OPTION_PRICE, L"17.54"},  {IDC_SPOT_PRICE, L"263.95"}, {IDC_STRIKE_PRICE, L"250"},
    {IDC_RISK_FREE_RATE, L"0.34"}, {IDC_DAYS, L"17"},
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        for (const Text& text : kTexts)
            SetDlgItemTextW(dialog, text.id, text.text);
        SendDlgItemMessageW(dialog, IDC_OPTION_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Call"));
        SendDlgItemMessageW(dialog, IDC_OPTION_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Put"));
        SendDlgItemMessageW(dialog, IDC_OPTION_TYPE, CB_SETCURSEL, 0, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_TAVRIX_DIALOG), nullptr, DialogProc, 0);
    return 0;
}
