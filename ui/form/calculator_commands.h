// The calculator window's commands, the same on every toolkit: which button
// and which window-menu entry runs which handler.
#pragma once

#include "ui/form/resource_ids.h"

namespace tavrix {

// The handlers every calculator window has; each toolkit's dialog supplies
// them.
class CalculatorCommands {
public:
    virtual void OnCalculate() = 0;
    virtual void OnHomePage() = 0;
    virtual void OnFeeds() = 0;
    virtual void OnAboutBox() = 0;

protected:
    ~CalculatorCommands() = default;
};

using CommandHandler = void (CalculatorCommands::*)();

struct ButtonCommand {
    int id;  // the push button
    CommandHandler handler;
};

struct MenuCommand {
    int id;    // the command the entry sends
    int text;  // the string-table entry it shows
    CommandHandler handler;
};

// Pressing one of these buttons, by mouse, Enter on the focused button or
// its Alt letter, runs its handler.
inline constexpr ButtonCommand kButtonCommands[] = {
    {IDC_CALCULATE, &CalculatorCommands::OnCalculate},
    {IDC_HOME_PAGE, &CalculatorCommands::OnHomePage},
    {IDC_FEEDS, &CalculatorCommands::OnFeeds},
};

// The calculator's entries at the end of the window menu, each after a
// separator; an entry whose text is missing is left out.
inline constexpr MenuCommand kWindowMenuCommands[] = {
    {IDM_ABOUTBOX, IDS_ABOUTBOX, &CalculatorCommands::OnAboutBox},
};

// Runs the handler of the button or window-menu entry with this id; false
// when the id is none of the calculator's, for the dialog's own handling.
bool RunButtonCommand(CalculatorCommands& window, int id);
bool RunMenuCommand(CalculatorCommands& window, int id);

}  // namespace tavrix
