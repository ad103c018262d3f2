// The About box on Qt: the plain dialog on its template.
#include "ui/qt/about_dlg.h"

#include "ui/layout/dialog_templates.h"

namespace tavrix::qt {

CAboutDlg::CAboutDlg(QWidget* owner) : CDialog(AboutBoxTemplate(), owner) {}

CAboutDlg::~CAboutDlg() = default;

}  // namespace tavrix::qt
