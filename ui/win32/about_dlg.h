// The About box on Win32.
#pragma once

#include "ui/win32/dialog.h"

namespace tavrix::win32 {

// The program's name and version, the maker's notice and home page, and an
// OK button.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CDialog& owner);
    ~CAboutDlg() override;
};

}  // namespace tavrix::win32
