// The Win32 front end's dialog box: a modal dialog from a template in the
// program's resources, with a dialog procedure that reads like a message map.
#pragma once

#include <string>

#include "ui/win32/windows_api.h"

namespace tavrix::win32 {

// The dialog procedure switches on the message in one place and hands each
// one to a named handler. The dialog manager does the rest: layout in
// dialog units, tab order, mnemonics, Enter (OK) and Esc (Cancel).
// - OK reads the dialog's data and ends the dialog with IDOK only if that
//   succeeds; Cancel (Esc, the close box, Alt+F4, Close on the system menu)
//   ends it with IDCANCEL without reading.
// - F1 asks for help, which the program does not carry.
// - The dialog is centred in the work area of the primary monitor, or over
//   its owner, inside the work area of the owner's monitor.
class CDialog {
public:
    // A dialog of its own, with no owner; message boxes carry the program's
    // name as their caption.
    CDialog(UINT templateId, std::wstring programName);
    // A dialog over another one, which is disabled while it runs.
    CDialog(UINT templateId, CDialog& owner);
    virtual ~CDialog();

    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog until it ends; returns what EndDialog was given, or -1
    // if the dialog could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);

    // A control of the running dialog, or nullptr.
    HWND GetDlgItem(int id) const;
    // The dialog's window while it runs, nullptr otherwise.
    HWND m_hWnd = nullptr;

    const std::wstring& ProgramName() const { return m_programName; }

protected:
    // Before the dialog is first shown. Returns TRUE to give the focus to
    // the first tab stop, FALSE when the handler has placed it itself.
    virtual BOOL OnInitDialog();
    // Moves data between members and controls; the plain dialog has none.
    virtual BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnHelp();
    // A command from a control or the dialog manager. Returns false when the
    // command is not the handler's, for the dialog manager's own handling.
    virtual bool OnCommand(int id, int notification);
    // A system-menu command. Returns false for the dialog manager's own
    // handling (move, close and the rest).
    virtual bool OnSysCommand(UINT id, LPARAM lParam);

    // Shows a modal warning owned by this dialog, titled with the program's
    // name, and returns once it is dismissed.
    void ShowWarning(const std::wstring& text);
    HINSTANCE Instance() const { return m_instance; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CentreOnFirstShow();

    UINT m_templateId;
    std::wstring m_programName;
    CDialog* m_owner = nullptr;
    HINSTANCE m_instance;
};

}  // namespace tavrix::win32
