// Dispatch of the calculator window's buttons and window-menu entries
// through their tables.
#include "ui/form/calculator_commands.h"

namespace tavrix {

namespace {

template <class Table>
bool Run(const Table& table, CalculatorCommands& window, int id)
{
    for (const auto& command : table) {
        if (command.id == id) {
            (window.*command.handler)();
            return true;
        }
    }
    return false;
}

}  // namespace

bool RunButtonCommand(CalculatorCommands& window, int id) { return Run(kButtonCommands, window, id); }

bool RunMenuCommand(CalculatorCommands& window, int id) { return Run(kWindowMenuCommands, window, id); }

}  // namespace tavrix
