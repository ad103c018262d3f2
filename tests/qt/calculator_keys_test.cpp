// The Qt calculator window's keyboard and closing: Enter, Esc and the close
// box, the modal run's result, Tab order, the list's arrow keys, the Alt
// letters and F1.

#include <vector>

#include <QTimer>
#include <QUrl>

#include "calculator_window_fixture.h"
#include "ui/layout/web_addresses.h"

namespace tavrix::test {
namespace {

TEST_F(CalculatorWindowTest, enter_in_any_box_with_valid_contents_ends_with_ok_without_calculating)
{
    AnswerMessageBoxes();
    const int boxes[] = {IDC_OPTION_TYPE,    IDC_OPTION_PRICE, IDC_SPOT_PRICE,        IDC_STRIKE_PRICE,
                         IDC_RISK_FREE_RATE, IDC_DAYS,         IDC_IMPLIED_VOLATILITY};
    for (const int id : boxes) {
        SCOPED_TRACE(id);
        ASSERT_NO_FATAL_FAILURE(Open());
        Edit(IDC_SPOT_PRICE)->setText("300");
        Focus(dialog->Control(id));
        QTest::keyClick(dialog->Control(id), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), IDOK);
        // The form was read, not calculated.
        EXPECT_EQ(dialog->m_spotPrice, 300.0);
        EXPECT_EQ(dialog->m_impliedVolatility, "");
        EXPECT_EQ(Result(), "");
    }
    EXPECT_EQ(seen.count, 0);
}

TEST_F(CalculatorWindowTest, enter_on_the_focused_calculate_button_calculates_and_stays_open)
{
    Focus(Button(IDC_CALCULATE));
    QTest::keyClick(Button(IDC_CALCULATE), Qt::Key_Return);
    EXPECT_FALSE(Result().isEmpty());
    EXPECT_EQ(Result().toStdString(), dialog->m_impliedVolatility);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CalculatorWindowTest, no_button_is_a_default_button)
{
    for (const int id : {IDC_CALCULATE, IDC_HOME_PAGE, IDC_FEEDS}) {
        EXPECT_FALSE(Button(id)->isDefault()) << id;
        EXPECT_FALSE(Button(id)->autoDefault()) << id;
    }
}

TEST_F(CalculatorWindowTest, escape_and_the_close_box_end_with_cancel_without_reading)
{
    AnswerMessageBoxes();
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Esc");
        ASSERT_NO_FATAL_FAILURE(Open());
        Edit(IDC_SPOT_PRICE)->setText("abc");
        Edit(IDC_DAYS)->setText("3");
        Focus(Edit(IDC_SPOT_PRICE));
        if (closeBox)
            dialog->close();
        else
            QTest::keyClick(Edit(IDC_SPOT_PRICE), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), IDCANCEL);
        EXPECT_EQ(dialog->m_days, 17.0);
    }
    EXPECT_EQ(seen.count, 0);
}

TEST_F(CalculatorWindowTest, modal_run_returns_how_the_window_ended)
{
    dialog.reset();
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        qt::CTavrixDlg modal;
        QTimer::singleShot(0, &modal, [&modal, key] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&modal));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        });
        EXPECT_EQ(modal.DoModal(), key == Qt::Key_Return ? IDOK : IDCANCEL);
    }
}

TEST_F(CalculatorWindowTest, tab_and_shift_tab_follow_the_template_order)
{
    const std::vector<int> order = {
        IDC_OPTION_TYPE, IDC_OPTION_PRICE, IDC_SPOT_PRICE, IDC_STRIKE_PRICE, IDC_RISK_FREE_RATE,
        IDC_DAYS,        IDC_CALCULATE,    IDC_HOME_PAGE,  IDC_FEEDS,        IDC_IMPLIED_VOLATILITY};
    ASSERT_EQ(QApplication::focusWidget(), List());
    for (std::size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dialog->Control(order[step % order.size()])) << "Tab " << step;
    }
    for (std::size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), dialog->Control(order[order.size() - step])) << "Shift+Tab " << step;
    }
}

TEST_F(CalculatorWindowTest, tab_into_a_box_selects_its_text)
{
    QTest::keyClick(List(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Edit(IDC_OPTION_PRICE));
    EXPECT_EQ(Edit(IDC_OPTION_PRICE)->selectedText(), "17.54");
}

TEST_F(CalculatorWindowTest, arrow_keys_in_the_list_choose_the_option_type_the_form_reads)
{
    Focus(List());
    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(List()->currentText(), "Put");
    EXPECT_EQ(dialog->SelectedIndex(IDC_OPTION_TYPE), Put);
    QTest::keyClick(List(), Qt::Key_Up);
    EXPECT_EQ(dialog->SelectedIndex(IDC_OPTION_TYPE), Call);
}

TEST_F(CalculatorWindowTest, alt_letters_press_their_buttons)
{
    UrlCatcher desktop;
    Focus(Edit(IDC_SPOT_PRICE));
    // A mnemonic shows the button going down and up before it acts.
    QTest::keyClick(Edit(IDC_SPOT_PRICE), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Result().isEmpty(); }));
    EXPECT_EQ(Result().toStdString(), dialog->m_impliedVolatility);
    QTest::keyClick(Edit(IDC_SPOT_PRICE), Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.urls.size() == 1; }));
    QTest::keyClick(Edit(IDC_SPOT_PRICE), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.urls.size() == 2; }));
    EXPECT_EQ(desktop.urls, (QList<QUrl>{QUrl(TAVRIX_HOME_PAGE), QUrl(TAVRIX_FEEDS_PAGE)}));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CalculatorWindowTest, f1_says_that_help_cannot_be_launched)
{
    AnswerMessageBoxes();
    Focus(Edit(IDC_DAYS));
    QTest::keyClick(Edit(IDC_DAYS), Qt::Key_F1);
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.text, "Failed to launch help.");
    EXPECT_EQ(seen.title, QCoreApplication::applicationName());
    EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
}  // namespace tavrix::test
