// The Windows program's entry point.
#include "app/win32/tavrix_app.h"
#include "ui/win32/windows_api.h"

// The program takes nothing from its command line.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return tavrix::win32::theApp.Run(); }
