// The application object of the Qt build.
#pragma once

namespace tavrix::qt {

// Starts Qt, runs the calculator window modally and ends when it closes.
// There is exactly one, theApp. It keeps the shape of the Windows build's
// application object (CTavrixApp, InitInstance) on purpose, so that both
// start the same way.
class CTavrixApp {
public:
    CTavrixApp();
    virtual ~CTavrixApp();

    CTavrixApp(const CTavrixApp&) = delete;
    CTavrixApp& operator=(const CTavrixApp&) = delete;

    // Runs the program; returns the process's exit status.
    int Run(const char* programPath);

protected:
    // Start-up and the modal run of the calculator. Returns false: there is
    // no message loop of the application's own to enter afterwards.
    virtual bool InitInstance();

private:
    const char* m_programPath = nullptr;
};

extern CTavrixApp theApp;

}  // namespace tavrix::qt
