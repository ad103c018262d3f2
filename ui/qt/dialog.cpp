// The Qt dialog box: building it from its template, its modal run, its keys,
// its window menu and where it first appears.
#include "ui/qt/dialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "ui/form/messages.h"
#include "ui/form/resource_ids.h"
#include "ui/qt/dialog_builder.h"
#include "ui/qt/message_box.h"

namespace tavrix::qt {

namespace {

// A title bar with a close box; no minimise or maximise box, no sizing.
constexpr Qt::WindowFlags kFrameFlags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// A dialog without an owner is the application's own window, listed in the
// taskbar; an owned one belongs to its owner's window.
Qt::WindowFlags WindowFlagsFor(const QWidget* owner) { return (owner ? Qt::Dialog : Qt::Window) | kFrameFlags; }

bool IsEnter(const QKeyEvent& event)
{
    const int key = event.key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The rectangle moved so that its centre is the given point, then pushed
// back inside the area where it sticks out.
QRect CentredWithin(QRect rect, const QPoint& centre, const QRect& area)
{
    rect.moveCenter(centre);
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

}  // namespace

CDialog::CDialog(const DialogTemplate& layout, QWidget* owner)
    : QDialog(nullptr, WindowFlagsFor(owner)),
      m_owner(owner),
      m_baseUnits(DialogBaseUnits::ForFont(font())),
      m_windowMenu(new QMenu(this))
{
    m_controls = BuildDialogControls(*this, layout, m_baseUnits);
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const ControlTemplate& control = layout.controls[i];
        QWidget* widget = m_controls[i];
        widget->installEventFilter(this);
        if (control.id == IDC_STATIC)
            continue;
        m_controlsById.emplace(control.id, widget);
    }
    // The two commands every dialog understands, whichever of its buttons
    // carries them.
    if (auto* ok = qobject_cast<QPushButton*>(Control(IDOK)))
        connect(ok, &QPushButton::clicked, this, &CDialog::accept);
    if (auto* cancel = qobject_cast<QPushButton*>(Control(IDCANCEL)))
        connect(cancel, &QPushButton::clicked, this, &CDialog::reject);
    connect(m_windowMenu->addAction(QStringLiteral("&Close")), &QAction::triggered, this, &QWidget::close);
}

CDialog::~CDialog() = default;

int CDialog::DoModal()
{
    // The owner takes no input while its modal dialog is open, and gets its
    // focus back afterwards.
    QWidget* ownerWindow = m_owner ? m_owner->window() : nullptr;
    QPointer<QWidget> ownerFocus = ownerWindow ? ownerWindow->focusWidget() : nullptr;
    if (ownerWindow)
        ownerWindow->setEnabled(false);
    const int result = exec();
    if (ownerWindow) {
        ownerWindow->setEnabled(true);
        // As when the user comes back to a dialog box: the control that had
        // the focus gets it again, an edit box with all its text selected
        // (disabling the owner took the focus away and dropped the selection).
        if (ownerFocus) {
            ownerFocus->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(ownerFocus.data()))
                edit->selectAll();
        }
        ownerWindow->activateWindow();
    }
    return result;
}

QWidget* CDialog::Control(int id) const
{
    const auto found = m_controlsById.find(id);
    return found == m_controlsById.end() ? nullptr : found->second;
}

void CDialog::accept()
{
    if (UpdateData(true))
        done(IDOK);
}

void CDialog::reject() { done(IDCANCEL); }

void CDialog::setVisible(bool visible)
{
    if (visible && !m_initialised) {
        m_initialised = true;
        const bool focusFirstTabStop = OnInitDialog();
        PlaceOnFirstShow();
        if (focusFirstTabStop) {
            for (QWidget* widget : m_controls) {
                if (widget->focusPolicy() == Qt::StrongFocus && widget->isEnabled()) {
                    widget->setFocus(Qt::TabFocusReason);
                    if (auto* edit = qobject_cast<QLineEdit*>(widget))
                        edit->selectAll();
                    break;
                }
            }
        }
    }
    QDialog::setVisible(visible);
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

bool CDialog::UpdateData(bool) { return true; }

void CDialog::ShowHelp()
{
    ShowMessageBox(this, QString::fromUtf8(kNoHelpMessage.data(), static_cast<qsizetype>(kNoHelpMessage.size())));
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    if (IsEnter(*event)) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
        for (QWidget* widget : m_controls) {
            auto* button = qobject_cast<QPushButton*>(widget);
            if (button && button->isDefault() && button->isVisible()) {
                if (button->isEnabled())
                    button->click();
                return;
            }
        }
        accept();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp();
        return;
    }
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // An edit box has a menu of its own; anywhere else it is the
        // window menu.
        QWidget* focus = focusWidget();
        if (qobject_cast<QLineEdit*>(focus)) {
            const QPoint at = focus->rect().center();
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
            QCoreApplication::sendEvent(focus, &menuEvent);
        } else {
            ShowWindowMenu(mapToGlobal(QPoint(0, 0)));
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDialog::contextMenuEvent(QContextMenuEvent* event)
{
    ShowWindowMenu(event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0)) : event->globalPos());
}

bool CDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Controls without a menu of their own (the list, buttons, labels, the
    // group box) show the window menu, as the background does.
    if (event->type() == QEvent::ContextMenu && !qobject_cast<QLineEdit*>(watched)) {
        contextMenuEvent(static_cast<QContextMenuEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDialog::ShowWindowMenu(const QPoint& globalPos)
{
    // The chosen entry's action runs its command before exec() returns.
    m_windowMenu->exec(globalPos);
}

void CDialog::PlaceOnFirstShow()
{
    QRect area;
    QPoint centre;
    if (m_owner) {
        QWidget* ownerWindow = m_owner->window();
        // Kept above its owner by the window manager.
        winId();
        if (windowHandle() && ownerWindow->windowHandle())
            windowHandle()->setTransientParent(ownerWindow->windowHandle());
        area = ownerWindow->screen()->availableGeometry();
        centre = ownerWindow->geometry().center();
    } else if (QScreen* primary = QGuiApplication::primaryScreen()) {
        area = primary->availableGeometry();
        centre = area.center();
    } else {
        return;
    }
    setGeometry(CentredWithin(QRect(QPoint(0, 0), size()), centre, area));
}

}  // namespace tavrix::qt
