// Running a Win32 dialog modally on a thread of its own while a test drives
// it from outside, and reading its windows.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ui/win32/windows_api.h"

namespace tavrix::test {

// Waits up to a few seconds for a condition that the dialog's thread brings
// about; false if it never came.
inline bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs a dialog's DoModal on a thread of its own, as the program runs it,
// while the test drives it from outside with the messages that the user's
// input or the dialog manager would send, and reads its windows. Whatever is
// still open when the run goes out of scope is closed, so a failed test
// cannot hang the next one.
class ModalRun {
public:
    template <class Dialog>
    explicit ModalRun(Dialog& dialog)
        : m_thread([this, &dialog] {
              m_threadId = GetCurrentThreadId();
              m_result = dialog.DoModal();
              m_done = true;
          })
    {
        WaitFor([this] { return m_threadId != 0; });
    }

    ~ModalRun()
    {
        while (!m_done) {
            EnumThreadWindows(m_threadId, CloseWindowOf, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_thread.join();
    }

    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

    // The visible dialog-box window of the run with this caption, once it
    // is there; nullptr after a time-out.
    HWND WaitForWindow(const std::wstring& caption) const
    {
        HWND found = nullptr;
        WaitFor([&] {
            found = FindVisibleWindow(caption);
            return found != nullptr;
        });
        return found;
    }

    bool WaitUntilGone(const std::wstring& caption) const
    {
        return WaitFor([&] { return FindVisibleWindow(caption) == nullptr; });
    }

    // DoModal's result, once it has returned; -2 after a time-out.
    INT_PTR Result() const
    {
        if (!WaitFor([this] { return m_done.load(); }))
            return -2;
        return m_result;
    }

    bool Running() const { return !m_done; }

    // The control with the keyboard focus on the dialog's thread.
    HWND Focus() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(m_threadId, &info) ? info.hwndFocus : nullptr;
    }

private:
    struct Search {
        const std::wstring* caption;
        HWND found;
    };

    HWND FindVisibleWindow(const std::wstring& caption) const
    {
        Search search{&caption, nullptr};
        EnumThreadWindows(m_threadId, MatchCaption, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    static BOOL CALLBACK MatchCaption(HWND window, LPARAM lParam)
    {
        auto* search = reinterpret_cast<Search*>(lParam);
        wchar_t text[256] = L"";
        GetWindowTextW(window, text, 256);
        if (IsWindowVisible(window) && *search->caption == text) {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }

    // A message box or dialog takes WM_CLOSE as Cancel.
    static BOOL CALLBACK CloseWindowOf(HWND window, LPARAM)
    {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
    }

    std::atomic<DWORD> m_threadId{0};
    std::atomic<bool> m_done{false};
    INT_PTR m_result = 0;
    std::thread m_thread;
};

// The text of a window or control, in UTF-16 as the window holds it.
inline std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The start and end of an edit box's selection.
inline std::pair<DWORD, DWORD> Selection(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

}  // namespace tavrix::test
