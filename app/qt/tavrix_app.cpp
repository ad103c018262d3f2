// Start-up of the Qt build: Qt started with nothing from the command line,
// the program's names set, the calculator run modally.
#include "app/qt/tavrix_app.h"

#include <QApplication>
#include <QFileInfo>

#include "app/qt/display_check.h"
#include "ui/qt/tavrix_dlg.h"

#ifndef TAVRIX_APP_ID
#error "TAVRIX_APP_ID must name the desktop entry"
#endif

namespace tavrix::qt {

CTavrixApp theApp;

CTavrixApp::CTavrixApp() = default;

CTavrixApp::~CTavrixApp() = default;

int CTavrixApp::Run(const char* programPath)
{
    m_programPath = programPath;
    InitInstance();
    return 0;
}

bool CTavrixApp::InitInstance()
{
    // The program takes nothing from its command line, Qt's own options
    // included: Qt sees the program's path alone.
    static char path[] = "Tavrix";
    char* arguments[] = {m_programPath ? const_cast<char*>(m_programPath) : path, nullptr};
    int count = 1;

    // Serve screen readers whenever the desktop has an accessibility bus,
    // not only when one was already switched on as the program started: Qt
    // looks only once, so a screen reader started later would never find
    // the window.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

    DisplayCheck::BeforeStart();
    QApplication application(count, arguments);
    DisplayCheck::AfterStart();

    // Every message box carries the executable's name, without directory
    // and extension.
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // Only the name of where settings would go; none are read or written.
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    // Lets the desktop (Wayland above all) match the window to its entry
    // and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVRIX_APP_ID));

    {
        CTavrixDlg dialog;
        dialog.DoModal();
    }
    return false;
}

}  // namespace tavrix::qt
