// The Qt front end's dialog box: a window built from a dialog template, with
// the keyboard and closing rules of a classic dialog box.
#pragma once

#include <map>
#include <vector>

#include <QDialog>

#include "ui/layout/dialog_template.h"
#include "ui/qt/dialog_units.h"

class QMenu;

namespace tavrix::qt {

// The Qt windows mirror the Win32 front end on purpose where the two share
// one design: the class names (CDialog, CTavrixDlg, CAboutDlg), OnInitDialog
// before the first show, UpdateData's exchange of the form, DoModal's modal
// run that ends with IDOK or IDCANCEL, and controls addressed by their
// resource ids, which the form and the templates speak. The commands the
// buttons run come from the form's table (ui/form/calculator_commands.h),
// the one the Win32 message map reads. Everything else is Qt's own: signals
// and slots, QAction, QMenu, QIcon, accept() and reject().
//
// - Enter on a focused push button presses it; Enter anywhere else presses
//   the default push button, or, when there is none, is OK.
// - OK (accept()) reads the dialog's data and ends the dialog with IDOK only
//   if that succeeds; Esc, the close box and Alt+F4 are Cancel (reject()) and
//   end it with IDCANCEL without reading.
// - F1 says that no help can be launched: the program carries none.
// - The window menu (right mouse button on the background, the Menu key,
//   Shift+F10) holds Close and whatever the dialog adds to it.
// Before the dialog is first shown OnInitDialog runs once; then the dialog is
// placed (over its owner, or in the middle of the primary screen) and, when
// OnInitDialog returned true, the focus goes to the first tab stop.
class CDialog : public QDialog {
    Q_OBJECT

public:
    // The owner is not a Qt parent: a dialog is a window of its own that the
    // owner is disabled under while the dialog runs modally.
    explicit CDialog(const DialogTemplate& layout, QWidget* owner = nullptr);
    ~CDialog() override;

    // Shows the dialog modally, the owner disabled meanwhile, and gives the
    // owner its focus back afterwards; returns IDOK or IDCANCEL.
    int DoModal();

    // The control with the given resource id, or nullptr.
    QWidget* Control(int id) const;
    // The controls in template order.
    const std::vector<QWidget*>& Controls() const { return m_controls; }
    const DialogBaseUnits& BaseUnits() const { return m_baseUnits; }
    // The window menu; a dialog adds its own entries to it.
    QMenu* WindowMenu() const { return m_windowMenu; }

    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

protected:
    virtual bool OnInitDialog();
    // Moves data between members and controls; the plain dialog has none.
    virtual bool UpdateData(bool saveAndValidate = true);

    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowHelp();
    void ShowWindowMenu(const QPoint& globalPos);
    void PlaceOnFirstShow();

    QWidget* m_owner;
    DialogBaseUnits m_baseUnits;
    std::vector<QWidget*> m_controls;
    std::map<int, QWidget*> m_controlsById;
    QMenu* m_windowMenu;
    bool m_initialised = false;
};

}  // namespace tavrix::qt
