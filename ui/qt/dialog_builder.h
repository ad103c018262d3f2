// The builder that turns a dialog template into Qt widgets.
#pragma once

#include <vector>

#include "ui/layout/dialog_template.h"
#include "ui/qt/dialog_units.h"

class QComboBox;
class QString;
class QWidget;

namespace tavrix::qt {

// Turns a template into child widgets of the dialog, one per control and in
// template order, placed at the template's positions converted with the base
// units, and gives the dialog the template's caption and fixed size. The
// returned list runs parallel to the template's controls.
std::vector<QWidget*> BuildDialogControls(QWidget& dialog, const DialogTemplate& layout, const DialogBaseUnits& units);

// Adds an entry to a list built from a template: in alphabetical position
// when the list is sorted, at the end otherwise. Returns the entry's index.
int AddListEntry(QComboBox& list, const QString& text);

}  // namespace tavrix::qt
