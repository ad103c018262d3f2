// The application object of the Windows build.
#pragma once

#include <string>

namespace tavrix::win32 {

// Prepares the common controls, runs the calculator window modally and ends
// when it closes. There is exactly one, theApp.
class CTavrixApp {
public:
    CTavrixApp();
    virtual ~CTavrixApp();

    CTavrixApp(const CTavrixApp&) = delete;
    CTavrixApp& operator=(const CTavrixApp&) = delete;

    // Runs the program; returns the process's exit status: 0 however the
    // window was closed, 1 if it could not be shown.
    int Run();

    // The executable's file name without folder and extension ("Tavrix"
    // for Tavrix.exe), the caption of every message box.
    const std::wstring& ProgramName() const { return m_programName; }

protected:
    // Start-up and the modal run of the calculator. Returns FALSE: there is
    // no message loop of the application's own to enter afterwards.
    virtual bool InitInstance();

private:
    std::wstring m_programName;
    int m_exitCode = 0;
};

extern CTavrixApp theApp;

}  // namespace tavrix::win32
