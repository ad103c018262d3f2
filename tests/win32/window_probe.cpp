// Reads what a Windows program's windows show, from outside it, the way an
// assistive tool would: the end-to-end test of the Windows build drives the
// program with real X input and asks this probe (run under the same wine)
// what came of it. One question per run; the answer goes to standard
// output as UTF-8.
//
//   window_probe window CAPTION       visible=1 enabled=1 owner=CAPTION
//                                     rect=L,T,R,B work=L,T,R,B
//   window_probe text CAPTION ID      the text of control ID
//   window_probe focus CAPTION        id=ID selection=START,END  (the control
//                                     with the keyboard focus in CAPTION's
//                                     thread; selection for edit boxes only)
//   window_probe desktop              whether a program can make windows at
//                                     all (wine's desktop has a display)
//
// Exit status 1 when the window or control is not there, or no window can
// be made.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring TextOf(HWND window)
{
    // WM_GETTEXT crosses process boundaries; GetWindowText does not for
    // controls of another program.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

void PrintRect(const char* label, const RECT& rect)
{
    std::printf(" %s=%ld,%ld,%ld,%ld", label, rect.left, rect.top, rect.right, rect.bottom);
}

int Window(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    HWND owner = GetWindow(window, GW_OWNER);
    std::printf("visible=%d enabled=%d", IsWindowVisible(window) ? 1 : 0, IsWindowEnabled(window) ? 1 : 0);
    PrintRect("rect", rect);
    PrintRect("work", monitor.rcWork);
    std::printf(" owner=%s\n", owner ? Utf8(TextOf(owner)).c_str() : "");
    return 0;
}

int Text(HWND window, int id)
{
    HWND control = GetDlgItem(window, id);
    if (!control) {
        std::fprintf(stderr, "no control %d\n", id);
        return 1;
    }
    std::printf("%s\n", Utf8(TextOf(control)).c_str());
    return 0;
}

int Focus(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus) {
        std::printf("id=none\n");
        return 0;
    }
    std::printf("id=%d", GetDlgCtrlID(info.hwndFocus));
    if (_wcsicmp(ClassOf(info.hwndFocus).c_str(), L"Edit") == 0) {
        // With pointers the message would not cross to the other program;
        // the packed result does.
        const LRESULT packed = SendMessageW(info.hwndFocus, EM_GETSEL, 0, 0);
        std::printf(" selection=%u,%u", static_cast<unsigned>(LOWORD(packed)), static_cast<unsigned>(HIWORD(packed)));
    }
    std::printf("\n");
    return 0;
}

}  // namespace

// Makes a window that is never shown, and says whether that worked.
int Desktop()
{
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        std::fprintf(stderr, "no window can be made\n");
        return 1;
    }
    DestroyWindow(window);
    return 0;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wstring(argv[1]) == L"desktop")
        return Desktop();
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_probe window|text|focus CAPTION [ID] | desktop\n");
        return 2;
    }
    const std::wstring question = argv[1];
    HWND window = FindWindowW(nullptr, argv[2]);
    if (!window) {
        std::fprintf(stderr, "no window \"%s\"\n", Utf8(argv[2]).c_str());
        return 1;
    }
    if (question == L"window")
        return Window(window);
    if (question == L"text" && argc == 4)
        return Text(window, _wtoi(argv[3]));
    if (question == L"focus")
        return Focus(window);
    std::fprintf(stderr, "unknown question\n");
    return 2;
}
