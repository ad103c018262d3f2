// Start-up of the Windows build: the common controls, the program's name,
// the calculator run modally.
#include "app/win32/tavrix_app.h"

#include <string>

#include "ui/win32/tavrix_dlg.h"
#include "ui/win32/windows_api.h"

#include <commctrl.h>

namespace tavrix::win32 {

namespace {

// The executable's full path, however long.
std::wstring ModuleFileName()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The file name without its folder and its last extension.
std::wstring BaseName(const std::wstring& path)
{
    const std::size_t folder = path.find_last_of(L"\\/");
    std::wstring name = folder == std::wstring::npos ? path : path.substr(folder + 1);
    const std::size_t extension = name.find_last_of(L'.');
    if (extension != std::wstring::npos && extension > 0)
        name.resize(extension);
    return name;
}

}  // namespace

CTavrixApp theApp;

CTavrixApp::CTavrixApp() = default;

CTavrixApp::~CTavrixApp() = default;

int CTavrixApp::Run()
{
    InitInstance();
    return m_exitCode;
}

bool CTavrixApp::InitInstance()
{
    // The classes of the version 6 common controls that the manifest asks
    // for.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    m_programName = BaseName(ModuleFileName());
    if (m_programName.empty())
        m_programName = L"Tavrix";

    {
        CTavrixDlg dialog(m_programName);
        // How the window ended (OK or Cancel) is not examined; only a window
        // that could not open at all (no desktop to show it on) is a failure.
        if (dialog.DoModal() == -1)
            m_exitCode = 1;
    }
    return false;
}

}  // namespace tavrix::win32
