#pragma once

#include "ui/dialog_template.h"

namespace tavrix {

// The calculator window (IDD_TAVRIX_DIALOG).
const DialogTemplate& CalculatorDialogTemplate();

// The About box (IDD_ABOUTBOX).
const DialogTemplate& AboutBoxTemplate();

}  // namespace tavrix
