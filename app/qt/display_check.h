// The check that a window can be opened at all, before Qt is started.
#pragma once

namespace tavrix::qt {

// Ends the process with one line on stderr and status 1 when no window can
// be opened: no display is configured at all, or the display refuses the
// connection (which Qt would otherwise answer with an abort).
class DisplayCheck {
public:
    // Call before the QApplication is created.
    static void BeforeStart();
    // Call once the QApplication exists: Qt's messages go their usual way.
    static void AfterStart();
};

}  // namespace tavrix::qt
