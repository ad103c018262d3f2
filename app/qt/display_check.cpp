// One line on stderr and status 1 where no window can open, instead of Qt's
// abort.
#include "app/qt/display_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QtGlobal>

namespace tavrix::qt {

namespace {

QtMessageHandler previousHandler = nullptr;

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

[[noreturn]] void Fail(const std::string& line)
{
    std::fputs(("Tavrix: " + line + "\n").c_str(), stderr);
    std::fflush(stderr);
    // Qt is half started; nothing it holds is worth tearing down.
    std::_Exit(1);
}

// While the platform starts, its complaints would be several lines ending in
// an abort; one line says what is wrong.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        Fail(std::string("cannot open the display \"") + display +
             "\"; start the calculator from a graphical desktop session.");
    Fail("cannot open a window on this display; start the calculator from a graphical desktop session.");
}

}  // namespace

void DisplayCheck::BeforeStart()
{
    if (!IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        Fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start the calculator from a graphical "
             "desktop session.");
    previousHandler = qInstallMessageHandler(StartupMessageHandler);
}

void DisplayCheck::AfterStart() { qInstallMessageHandler(previousHandler); }

}  // namespace tavrix::qt
