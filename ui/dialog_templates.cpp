#include "ui/dialog_templates.h"

#include "ui/form/resource_ids.h"
#include "ui/web_addresses.h"

namespace tavrix {

namespace {

using enum ControlKind;

constexpr unsigned kEditStyle = kBorder | kTabStop | kAutoHScroll;
constexpr unsigned kLabelStyle = kGroup;

constexpr ControlTemplate kCalculatorControls[] = {
    {IDC_STATIC, GroupBox, "Input Data ", 7, 17, 321, 99, kNoStyle},
    {IDC_STATIC, Static, "Option Type:", 20, 39, 43, 8, kLabelStyle},
    {IDC_OPTION_TYPE, ComboBox, "", 71, 37, 72, 42, kDropDownList | kSorted | kVScroll | kTabStop},
    {IDC_STATIC, Static, "Option Price: ", 158, 39, 44, 8, kLabelStyle},
    {IDC_OPTION_PRICE, Edit, "", 209, 37, 72, 15, kEditStyle},
    {IDC_STATIC, Static, "Spot Price:", 27, 69, 36, 8, kLabelStyle},
    {IDC_SPOT_PRICE, Edit, "", 71, 65, 72, 15, kEditStyle},
    {IDC_STATIC, Static, "Strike Price:", 163, 69, 39, 8, kLabelStyle},
    {IDC_STRIKE_PRICE, Edit, "", 207, 65, 72, 15, kEditStyle},
    {IDC_STATIC, Static, "Rf (%):", 37, 99, 26, 8, kLabelStyle},
    {IDC_RISK_FREE_RATE, Edit, "", 71, 96, 72, 15, kEditStyle},
    {IDC_STATIC, Static, "Days:", 182, 99, 20, 8, kLabelStyle},
    {IDC_DAYS, Edit, "", 207, 96, 72, 15, kEditStyle},
    {IDC_CALCULATE, PushButton, "&Calculate", 41, 157, 50, 14, kTabStop},
    {IDC_HOME_PAGE, PushButton, "&Brennox", 117, 157, 78, 14, kTabStop},
    {IDC_FEEDS, PushButton, "&Feeds", 229, 157, 71, 14, kTabStop},
    {IDC_STATIC, Static, "Implied Volatility(%):", 74, 132, 68, 8, kLabelStyle},
    {IDC_IMPLIED_VOLATILITY, Edit, "", 149, 129, 72, 15, kEditStyle},
};

constexpr ControlTemplate kAboutControls[] = {
    {IDC_STATIC, Static, "Quorvane Ver 1.0", 40, 10, 119, 8, kNoPrefix},
    {IDC_STATIC, Static, "Copyright \u00a9 2026 Brennox", 39, 21, 119, 8, kNoStyle},
    {IDOK, PushButton, "OK", 178, 7, 50, 16, kDefPushButton | kGroup | kTabStop},
    {IDC_STATIC, Static, TAVRIX_HOME_PAGE, 40, 34, 119, 8, kNoPrefix},
};

constexpr DialogTemplate kCalculatorDialog{
    IDD_TAVRIX_DIALOG, "Quorvane - " TAVRIX_HOME_HOST, 335, 178, kCalculatorControls};

constexpr DialogTemplate kAboutBox{IDD_ABOUTBOX, "About Tavrix", 235, 55, kAboutControls};

}  // namespace

const DialogTemplate& CalculatorDialogTemplate()
{
    return kCalculatorDialog;
}

const DialogTemplate& AboutBoxTemplate()
{
    return kAboutBox;
}

}  // namespace tavrix
