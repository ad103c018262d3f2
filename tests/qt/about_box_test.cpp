// The Qt About box: what it shows, its OK button, how it closes and F1.

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "gui_test_support.h"
#include "ui/form/resource_ids.h"
#include "ui/layout/web_addresses.h"
#include "ui/qt/about_dlg.h"

namespace tavrix::test {
namespace {

using qt::CAboutDlg;

TEST(AboutBox, shows_the_name_the_notice_and_the_home_page)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "About Tavrix");
    QStringList lines;
    for (const QLabel* label : about.findChildren<QLabel*>())
        lines << label->text();
    EXPECT_EQ(lines,
              (QStringList{"Quorvane Ver 1.0", QString::fromUtf8("Copyright \u00a9 2026 Brennox"), TAVRIX_HOME_PAGE}));
}

TEST(AboutBox, ok_is_the_default_button_and_holds_the_focus)
{
    CAboutDlg about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    auto* ok = qobject_cast<QPushButton*>(about.Control(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), ok);
}

TEST(AboutBox, ok_enter_escape_and_the_close_box_close_it)
{
    enum Way { OkButton, Enter, Escape, CloseBox };
    for (const Way way : {OkButton, Enter, Escape, CloseBox}) {
        SCOPED_TRACE(way);
        CAboutDlg about;
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
        switch (way) {
        case OkButton:
            QTest::mouseClick(about.Control(IDOK), Qt::LeftButton);
            break;
        case Enter:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case Escape:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case CloseBox:
            about.close();
            break;
        }
        EXPECT_FALSE(about.isVisible());
    }
}

TEST(AboutBox, f1_says_that_help_cannot_be_launched)
{
    QObject scope;
    CAboutDlg about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    QString text;
    QWidget* owner = nullptr;
    WhenModalOpens(
        &scope,
        [&](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box))
                text = message->text();
            owner = box->parentWidget();
            box->close();
        },
        &about);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(text, "Failed to launch help.");
    EXPECT_EQ(owner, &about);
    EXPECT_TRUE(about.isVisible());
}

}  // namespace
}  // namespace tavrix::test
