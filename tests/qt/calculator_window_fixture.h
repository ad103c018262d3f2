// The calculator window opened for a test on Qt's offscreen platform, with
// its controls at hand and every message box it shows recorded and answered.
#pragma once

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "gui_test_support.h"
#include "ui/form/resource_ids.h"
#include "ui/qt/tavrix_dlg.h"

namespace tavrix::test {

// What message boxes showed before the test answered them with Enter; the
// last one's details.
struct SeenMessage {
    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget* owner = nullptr;
};

class CalculatorWindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open()); }

    void TearDown() override
    {
        scope.reset();
        dialog.reset();
    }

    // A new calculator window in place of the last, shown and active.
    void Open()
    {
        dialog = std::make_unique<qt::CTavrixDlg>();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(dialog->Control(id)); }
    QComboBox* List() const { return qobject_cast<QComboBox*>(dialog->Control(IDC_OPTION_TYPE)); }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(dialog->Control(id)); }
    QString Result() const { return Edit(IDC_IMPLIED_VOLATILITY)->text(); }

    // Every message box the next steps open is recorded and answered with
    // Enter.
    void AnswerMessageBoxes()
    {
        WhenModalOpens(
            scope.get(),
            [this](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                ASSERT_NE(box, nullptr) << "expected a message box";
                ++seen.count;
                seen.title = box->windowTitle();
                seen.text = box->text();
                seen.icon = box->icon();
                seen.buttons = box->standardButtons();
                seen.owner = box->parentWidget();
                QTest::keyClick(box, Qt::Key_Return);
                AnswerMessageBoxes();
            },
            dialog.get());
    }

    void Focus(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(widget->hasFocus());
    }

    std::unique_ptr<QObject> scope = std::make_unique<QObject>();
    std::unique_ptr<qt::CTavrixDlg> dialog;
    SeenMessage seen;
};

}  // namespace tavrix::test
