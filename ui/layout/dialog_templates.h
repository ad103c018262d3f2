// The two dialogs and the string table of the resource script, as the
// front ends look them up.
#pragma once

#include <string_view>

#include "ui/layout/dialog_template.h"

namespace tavrix {

// The calculator window (IDD_TAVRIX_DIALOG).
const DialogTemplate& CalculatorDialogTemplate();

// The About box (IDD_ABOUTBOX).
const DialogTemplate& AboutBoxTemplate();

// Every dialog of the resource script, in script order.
std::span<const DialogTemplate> ResourceDialogs();

// The resource script's string with the given id (IDS_...); empty for an
// unknown id.
std::string_view ResourceText(int id);

}  // namespace tavrix
