// The About box on Qt.
#pragma once

#include "ui/qt/dialog.h"

namespace tavrix::qt {

// The program's name and version, the maker's notice and home page, and an
// OK button.
class CAboutDlg : public CDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* owner = nullptr);
    ~CAboutDlg() override;
};

}  // namespace tavrix::qt
