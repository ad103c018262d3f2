// Resource identifiers: the one list of the numbers of the dialogs,
// controls, strings and commands. The resource script includes it; the
// build makes the program's C++ constants from it (ui/form/resource_ids.h,
// by cmake/DialogTablesFromRc.cmake), so keep to plain `#define NAME number`.
#pragma once

#define IDM_ABOUTBOX 16
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_TAVRIX_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_SPOT_PRICE 1000
#define IDC_STRIKE_PRICE 1001
#define IDC_IMPLIED_VOLATILITY 1002
#define IDC_RISK_FREE_RATE 1003
#define IDC_DAYS 1004
#define IDC_CALCULATE 1005
#define IDC_HOME_PAGE 1006
#define IDC_OPTION_TYPE 1007
#define IDC_OPTION_PRICE 1009
#define IDC_FEEDS 1011

// The OK and Cancel commands of every dialog. The Windows headers define
// them with the same numbers; these are for code that has no Windows header.
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif

// A control nobody addresses by its id.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
