// The Win32 calculator window: its start, its commands and its controls as
// the form sees them.
#include "ui/win32/tavrix_dlg.h"

#include <iterator>
#include <utility>

#include <shellapi.h>

#include "platform/utf16.h"
#include "ui/layout/web_addresses.h"
#include "ui/win32/about_dlg.h"

namespace tavrix::win32 {

namespace {

// The two sizes of the icon the window system asks for: the big one for
// Alt+Tab and the taskbar, the small one for the caption.
HICON LoadAppIcon(HINSTANCE instance, int widthMetric, int heightMetric)
{
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED));
}

// Hands a fixed address to the shell, which picks the browser and returns
// at once; whether it managed is its business.
void OpenAddress(const wchar_t* address) { ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL); }

}  // namespace

CTavrixDlg::CTavrixDlg(std::wstring programName)
    : CDialog(IDD_TAVRIX_DIALOG, std::move(programName)),
      m_hIcon(LoadAppIcon(Instance(), SM_CXICON, SM_CYICON)),
      m_hSmallIcon(LoadAppIcon(Instance(), SM_CXSMICON, SM_CYSMICON))
{
}

CTavrixDlg::~CTavrixDlg() = default;

BOOL CTavrixDlg::OnInitDialog()
{
    m_optionTypeCombo = GetDlgItem(IDC_OPTION_TYPE);
    // Writes the form once; the list is still empty, so nothing is selected
    // yet.
    CDialog::OnInitDialog();

    if (HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE)) {
        for (const MenuCommand& command : kWindowMenuCommands) {
            wchar_t text[64] = L"";
            if (LoadStringW(Instance(), command.text, text, static_cast<int>(std::size(text))) <= 0)
                continue;
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, static_cast<UINT_PTR>(command.id), text);
        }
    }

    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));

    InitControls(*this);
    return TRUE;
}

BOOL CTavrixDlg::UpdateData(BOOL saveAndValidate)
{
    return CalculatorForm::UpdateData(*this, saveAndValidate != FALSE);
}

bool CTavrixDlg::OnCommand(int id, int notification)
{
    if (notification == BN_CLICKED && RunButtonCommand(*this, id))
        return true;
    return CDialog::OnCommand(id, notification);
}

bool CTavrixDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // The system keeps the low four bits of a system command for itself.
    if (RunMenuCommand(*this, static_cast<int>(id & 0xFFF0)))
        return true;
    return CDialog::OnSysCommand(id, lParam);
}

void CTavrixDlg::OnCalculate() { CalculatorForm::OnCalculate(*this); }

void CTavrixDlg::OnHomePage() { OpenAddress(L"" TAVRIX_HOME_PAGE); }

void CTavrixDlg::OnFeeds() { OpenAddress(L"" TAVRIX_FEEDS_PAGE); }

void CTavrixDlg::OnAboutBox()
{
    CAboutDlg about(*this);
    about.DoModal();
}

std::string CTavrixDlg::ControlText(int id) const
{
    HWND control = GetDlgItem(id);
    if (!control)
        return {};
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return Utf8FromUtf16(text);
}

void CTavrixDlg::SetControlText(int id, std::string_view text)
{
    if (HWND control = GetDlgItem(id))
        SetWindowTextW(control, Utf16FromUtf8(text).c_str());
}

void CTavrixDlg::AddListString(int id, std::string_view text)
{
    // A sorted list (CBS_SORT) puts the entry in its alphabetical place.
    if (HWND list = GetDlgItem(id))
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16FromUtf8(text).c_str()));
}

int CTavrixDlg::SelectedIndex(int id) const
{
    HWND list = GetDlgItem(id);
    // CB_ERR, -1, when nothing is selected.
    return list ? static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)) : -1;
}

void CTavrixDlg::SetSelectedIndex(int id, int index)
{
    // An index outside the list clears the selection, as -1 does.
    if (HWND list = GetDlgItem(id))
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CTavrixDlg::ShowMessage(std::string_view text) { ShowWarning(Utf16FromUtf8(text)); }

void CTavrixDlg::FocusAndSelectAll(int id)
{
    HWND control = GetDlgItem(id);
    if (!control)
        return;
    // Through the dialog manager, so that it keeps its idea of the focus
    // and of the default button right.
    SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    SendMessageW(control, EM_SETSEL, 0, -1);
}

}  // namespace tavrix::win32
