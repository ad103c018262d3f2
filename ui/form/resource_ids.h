#pragma once

// Identifiers of the dialogs, controls, strings and commands. The numbers
// are fixed: the Windows resource script and the window layouts use the same.

namespace tavrix {

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_TAVRIX_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDM_ABOUTBOX = 16;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr int IDC_SPOT_PRICE = 1000;
inline constexpr int IDC_STRIKE_PRICE = 1001;
inline constexpr int IDC_IMPLIED_VOLATILITY = 1002;
inline constexpr int IDC_RISK_FREE_RATE = 1003;
inline constexpr int IDC_DAYS = 1004;
inline constexpr int IDC_CALCULATE = 1005;
inline constexpr int IDC_HOME_PAGE = 1006;
inline constexpr int IDC_OPTION_TYPE = 1007;
inline constexpr int IDC_OPTION_PRICE = 1009;
inline constexpr int IDC_FEEDS = 1011;

}  // namespace tavrix
