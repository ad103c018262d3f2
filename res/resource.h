// Resource identifiers for the Windows resource script. The numbers are the
// ones the program uses in ui/form/resource_ids.h; a test keeps them equal.
#pragma once

#define IDM_ABOUTBOX 16
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_TAVRIX_DIALOG 102
#define IDR_MAINFRAME 128
