// The Qt calculator window: its start, its commands and its controls as the
// form sees them.
#include "ui/qt/tavrix_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

#include "ui/form/resource_ids.h"
#include "ui/layout/dialog_templates.h"
#include "ui/layout/web_addresses.h"
#include "ui/qt/about_dlg.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/dialog_builder.h"
#include "ui/qt/message_box.h"
#include "ui/qt/resource_strings.h"

namespace tavrix::qt {

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

CTavrixDlg::CTavrixDlg(QWidget* parent)
    : CDialog(CalculatorDialogTemplate(), parent), m_optionTypeCombo(qobject_cast<QComboBox*>(Control(IDC_OPTION_TYPE)))
{
    setWindowIcon(LoadAppIcon());
    for (const ButtonCommand& command : kButtonCommands) {
        if (auto* button = qobject_cast<QPushButton*>(Control(command.id)))
            connect(button, &QPushButton::clicked, this, [this, id = command.id] { RunButtonCommand(*this, id); });
    }
}

CTavrixDlg::~CTavrixDlg() = default;

bool CTavrixDlg::OnInitDialog()
{
    // Writes the form once; the list is still empty, so nothing is selected
    // yet.
    CDialog::OnInitDialog();

    for (const MenuCommand& command : kWindowMenuCommands) {
        const QString text = LoadResourceString(command.text);
        if (text.isEmpty())
            continue;
        WindowMenu()->addSeparator();
        connect(WindowMenu()->addAction(text), &QAction::triggered, this,
                [this, id = command.id] { RunMenuCommand(*this, id); });
    }

    InitControls(*this);
    return true;
}

bool CTavrixDlg::UpdateData(bool saveAndValidate) { return CalculatorForm::UpdateData(*this, saveAndValidate); }

void CTavrixDlg::OnCalculate() { CalculatorForm::OnCalculate(*this); }

void CTavrixDlg::OnHomePage()
{
    // The desktop picks the browser and returns at once; whether it managed
    // is its business.
    QDesktopServices::openUrl(QUrl(QStringLiteral(TAVRIX_HOME_PAGE)));
}

void CTavrixDlg::OnFeeds() { QDesktopServices::openUrl(QUrl(QStringLiteral(TAVRIX_FEEDS_PAGE))); }

void CTavrixDlg::OnAboutBox()
{
    CAboutDlg about(this);
    about.DoModal();
}

std::string CTavrixDlg::ControlText(int id) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(Control(id)))
        return edit->text().toStdString();
    if (auto* list = qobject_cast<QComboBox*>(Control(id)))
        return list->currentText().toStdString();
    return {};
}

void CTavrixDlg::SetControlText(int id, std::string_view text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(Control(id)))
        edit->setText(FromUtf8(text));
}

void CTavrixDlg::AddListString(int id, std::string_view text)
{
    if (auto* list = qobject_cast<QComboBox*>(Control(id)))
        AddListEntry(*list, FromUtf8(text));
}

int CTavrixDlg::SelectedIndex(int id) const
{
    if (auto* list = qobject_cast<QComboBox*>(Control(id)))
        return list->currentIndex();
    return -1;
}

void CTavrixDlg::SetSelectedIndex(int id, int index)
{
    if (auto* list = qobject_cast<QComboBox*>(Control(id)))
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void CTavrixDlg::ShowMessage(std::string_view text) { ShowMessageBox(this, FromUtf8(text)); }

void CTavrixDlg::FocusAndSelectAll(int id)
{
    QWidget* control = Control(id);
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

}  // namespace tavrix::qt
