// The calculator window on Win32.
#pragma once

#include <string>

#include "ui/form/calculator_commands.h"
#include "ui/form/calculator_form.h"
#include "ui/form/form_controls.h"
#include "ui/win32/dialog.h"

namespace tavrix::win32 {

// The form's values and the Calculate command on the controls of dialog
// template IDD_TAVRIX_DIALOG, two buttons that open the maker's pages, and
// the About entry in the system menu. OK (Enter) ends it once the form reads
// cleanly; Cancel (Esc, the close box) ends it at once.
class CTavrixDlg : public CDialog, public CalculatorForm, public FormControls, public CalculatorCommands {
public:
    explicit CTavrixDlg(std::wstring programName);
    ~CTavrixDlg() override;

    BOOL UpdateData(BOOL saveAndValidate = TRUE) override;

    // The commands of the buttons and the system menu.
    void OnCalculate() override;
    void OnHomePage() override;
    void OnFeeds() override;
    void OnAboutBox() override;

    // The controls as the form sees them; texts cross from UTF-16 to UTF-8
    // here and nowhere else.
    std::string ControlText(int id) const override;
    void SetControlText(int id, std::string_view text) override;
    void AddListString(int id, std::string_view text) override;
    int SelectedIndex(int id) const override;
    void SetSelectedIndex(int id, int index) override;
    void ShowMessage(std::string_view text) override;
    void FocusAndSelectAll(int id) override;

    // The option-type list, bound when the dialog starts.
    HWND m_optionTypeCombo = nullptr;
    // The application icon in the two sizes the window shows; shared
    // resources, not freed by the dialog.
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int notification) override;
    bool OnSysCommand(UINT id, LPARAM lParam) override;
};

}  // namespace tavrix::win32
