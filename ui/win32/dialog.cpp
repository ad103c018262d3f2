// The Win32 dialog box: its modal run, its dialog procedure and where it
// first appears.
#include "ui/win32/dialog.h"

#include <utility>

#include "platform/utf16.h"
#include "ui/form/messages.h"

namespace tavrix::win32 {

CDialog::CDialog(UINT templateId, std::wstring programName)
    : m_templateId(templateId), m_programName(std::move(programName)), m_instance(GetModuleHandleW(nullptr))
{
}

CDialog::CDialog(UINT templateId, CDialog& owner)
    : m_templateId(templateId), m_programName(owner.m_programName), m_owner(&owner), m_instance(owner.m_instance)
{
}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal()
{
    // DialogBoxParamW disables the owner while the dialog runs and gives it
    // back its focus afterwards.
    return DialogBoxParamW(m_instance, MAKEINTRESOURCEW(m_templateId), m_owner ? m_owner->m_hWnd : nullptr, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }

HWND CDialog::GetDlgItem(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_hWnd = window;
    } else {
        dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    // Messages before WM_INITDIALOG (the font, the frame) are the dialog
    // manager's alone.
    if (!dialog)
        return FALSE;
    const INT_PTR result = dialog->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
    }
    return result;
}

// FALSE hands a message on to the dialog manager's own handling.
INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const BOOL focusFirstTabStop = OnInitDialog();
        CentreOnFirstShow();
        return focusFirstTabStop;
    }
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam));
    case WM_SYSCOMMAND:
        return OnSysCommand(static_cast<UINT>(wParam), lParam);
    case WM_HELP:
        OnHelp();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL) { return TRUE; }

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnHelp() { ShowWarning(Utf16FromUtf8(kNoHelpMessage)); }

bool CDialog::OnCommand(int id, int notification)
{
    if (notification != BN_CLICKED)
        return false;
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

bool CDialog::OnSysCommand(UINT, LPARAM) { return false; }

void CDialog::ShowWarning(const std::wstring& text)
{
    MessageBoxW(m_hWnd, text.c_str(), m_programName.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CDialog::CentreOnFirstShow()
{
    RECT area;
    RECT around;
    HWND owner = m_owner ? m_owner->m_hWnd : nullptr;
    if (owner) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor) ||
            !GetWindowRect(owner, &around))
            return;
        area = monitor.rcWork;
    } else {
        // The primary monitor's work area, without the taskbar.
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
            return;
        around = area;
    }
    RECT self;
    if (!GetWindowRect(m_hWnd, &self))
        return;
    const LONG width = self.right - self.left;
    const LONG height = self.bottom - self.top;
    LONG left = (around.left + around.right - width) / 2;
    LONG top = (around.top + around.bottom - height) / 2;
    // Pushed back inside the work area where it would stick out; the top
    // left corner wins when the dialog is larger than the area.
    if (left + width > area.right)
        left = area.right - width;
    if (top + height > area.bottom)
        top = area.bottom - height;
    if (left < area.left)
        left = area.left;
    if (top < area.top)
        top = area.top;
    SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace tavrix::win32
