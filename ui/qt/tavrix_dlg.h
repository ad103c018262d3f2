// The calculator window on Qt.
#pragma once

#include "ui/form/calculator_commands.h"
#include "ui/form/calculator_form.h"
#include "ui/form/form_controls.h"
#include "ui/qt/dialog.h"

class QComboBox;

namespace tavrix::qt {

// The form's values and the Calculate command on real controls, two buttons
// that open the maker's pages, and the About entry in the window menu. OK
// (Enter) ends it once the form reads cleanly; Cancel (Esc, the close box)
// ends it at once. Its handlers and members carry the names of the Win32
// calculator dialog on purpose (dialog.h says where the two meet).
class CTavrixDlg : public CDialog, public CalculatorForm, public FormControls, public CalculatorCommands {
    Q_OBJECT

public:
    explicit CTavrixDlg(QWidget* parent = nullptr);
    ~CTavrixDlg() override;

    using CalculatorForm::UpdateData;
    bool UpdateData(bool saveAndValidate = true) override;

    // The commands of the buttons and the window menu.
    void OnCalculate() override;
    void OnHomePage() override;
    void OnFeeds() override;
    void OnAboutBox() override;

    // The controls as the form sees them.
    std::string ControlText(int id) const override;
    void SetControlText(int id, std::string_view text) override;
    void AddListString(int id, std::string_view text) override;
    int SelectedIndex(int id) const override;
    void SetSelectedIndex(int id, int index) override;
    void ShowMessage(std::string_view text) override;
    void FocusAndSelectAll(int id) override;

    // The option-type list, bound when the controls are built.
    QComboBox* m_optionTypeCombo = nullptr;

protected:
    bool OnInitDialog() override;
};

}  // namespace tavrix::qt
