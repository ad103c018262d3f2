// The Qt calculator's window menu: what it holds, where it opens from, and
// its About entry, which runs the About box over the disabled calculator.

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>

#include "calculator_window_fixture.h"
#include "ui/qt/about_dlg.h"

namespace tavrix::test {
namespace {

class WindowMenuTest : public CalculatorWindowTest {
protected:
    // Chooses the entry with the given text from the next pop-up menu, after
    // noting the menu's entries.
    void ChooseFromMenu(const QString& entry)
    {
        WhenPopupOpens(scope.get(), [this, entry](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            ASSERT_NE(menu, nullptr);
            menuEntries.clear();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                menuEntries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == entry)
                    chosen = action;
            }
            if (!chosen || chosen->isSeparator()) {
                menu->close();
                return;
            }
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    }

    QStringList menuEntries;
};

TEST_F(WindowMenuTest, holds_close_and_after_a_separator_the_about_entry)
{
    ChooseFromMenu(QString());
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), dialog->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(dialog.get(), &click);
    EXPECT_EQ(menuEntries, (QStringList{"&Close", "-", "&About Tavrix..."}));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(WindowMenuTest, close_entry_ends_with_cancel)
{
    ChooseFromMenu("&Close");
    auto* groupBox = dialog->findChild<QGroupBox*>();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), groupBox->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(groupBox, &click);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), IDCANCEL);
}

TEST_F(WindowMenuTest, about_entry_opens_the_about_box_over_the_disabled_calculator)
{
    bool aboutSeen = false;
    ChooseFromMenu("&About Tavrix...");
    WhenModalOpens(
        scope.get(),
        [&](QWidget* window) {
            aboutSeen = true;
            EXPECT_NE(qobject_cast<qt::CAboutDlg*>(window), nullptr);
            EXPECT_EQ(window->windowTitle(), "About Tavrix");
            EXPECT_FALSE(dialog->isEnabled());
            EXPECT_LE((window->geometry().center() - dialog->geometry().center()).manhattanLength(), 1);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        },
        dialog.get());
    Focus(List());
    QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier);

    EXPECT_TRUE(aboutSeen);
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), List());
}

TEST_F(WindowMenuTest, closing_the_about_box_gives_the_box_back_its_focus_and_selection)
{
    QLineEdit* spot = Edit(IDC_SPOT_PRICE);
    Focus(spot);
    spot->setCursorPosition(2);
    WhenModalOpens(
        scope.get(), [](QWidget* window) { window->close(); }, dialog.get());
    dialog->OnAboutBox();

    EXPECT_EQ(dialog->focusWidget(), spot);
    EXPECT_EQ(spot->selectedText(), "263.95");
}

TEST_F(WindowMenuTest, shift_f10_in_an_edit_box_opens_the_box_menu_instead)
{
    ChooseFromMenu(QString());
    Focus(Edit(IDC_SPOT_PRICE));
    QTest::keyClick(Edit(IDC_SPOT_PRICE), Qt::Key_F10, Qt::ShiftModifier);
    // The box's menu opens without waiting for a choice.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !menuEntries.isEmpty(); }));
    EXPECT_FALSE(menuEntries.contains("&About Tavrix..."));
}

}  // namespace
}  // namespace tavrix::test
