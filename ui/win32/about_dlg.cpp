// The About box on Win32: the plain dialog on its template.
#include "ui/win32/about_dlg.h"

namespace tavrix::win32 {

CAboutDlg::CAboutDlg(CDialog& owner) : CDialog(IDD_ABOUTBOX, owner) {}

CAboutDlg::~CAboutDlg() = default;

}  // namespace tavrix::win32
