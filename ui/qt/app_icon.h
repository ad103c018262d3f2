// The application icon as Qt shows it.
#pragma once

#include <QIcon>

namespace tavrix::qt {

// The application icon (IDR_MAINFRAME) at every size the program carries,
// for QWidget::setWindowIcon.
QIcon LoadAppIcon();

}  // namespace tavrix::qt
