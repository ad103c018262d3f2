// The warning box the Qt windows show.
#pragma once

class QString;
class QWidget;

namespace tavrix::qt {

// Shows a modal warning with one OK button, titled with the program's name
// and owned by the given window, and returns once the user has dismissed it.
void ShowMessageBox(QWidget* owner, const QString& text);

}  // namespace tavrix::qt
