#include "ui/about_dlg.h"

#include "ui/dialog_templates.h"

namespace tavrix {

CAboutDlg::CAboutDlg(QWidget* owner) : CDialog(AboutBoxTemplate(), owner) {}

CAboutDlg::~CAboutDlg() = default;

}  // namespace tavrix
