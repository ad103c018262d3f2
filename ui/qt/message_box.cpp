// The warning box: the program's name as its title, one OK button.
#include "ui/qt/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

namespace tavrix::qt {

void ShowMessageBox(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace tavrix::qt
