// The Qt calculator window: how it opens, the shared calculator scenarios on
// its real controls, its web buttons, its frame, icon and accessible names.

#include <string>

#include <QAccessible>
#include <QLabel>
#include <QScreen>
#include <QUrl>

#include "calculator_window_fixture.h"
#include "tests/form/calculator_scenarios.h"
#include "ui/layout/web_addresses.h"

namespace tavrix::test {
namespace {

TEST_F(CalculatorWindowTest, starts_with_call_the_default_values_and_the_focus_on_the_list)
{
    ASSERT_EQ(List()->count(), 2);
    EXPECT_EQ(List()->itemText(0), "Call");
    EXPECT_EQ(List()->itemText(1), "Put");
    EXPECT_EQ(List()->currentText(), "Call");
    EXPECT_EQ(dialog->m_optionTypeCombo, List());
    for (const BoxText& box : OpeningTexts())
        EXPECT_EQ(Edit(box.id)->text().toStdString(), box.text) << box.id;
    EXPECT_EQ(QApplication::focusWidget(), List());
}

// The form's scenarios typed into the real boxes; the window adds the
// message box (its title, icon, button and owner) and the focus.
class CalculatorWindowScenarioTest : public CalculatorWindowTest,
                                     public testing::WithParamInterface<CalculatorScenario> {
protected:
    void Type(const CalculatorScenario& scenario)
    {
        for (const BoxText& box : scenario.typed)
            Edit(box.id)->setText(QString::fromStdString(box.text));
        List()->setCurrentIndex(scenario.optionType);
    }

    void ExpectOutcome(const CalculatorScenario& scenario)
    {
        for (const auto& [id, text] : ExpectedTexts(scenario))
            EXPECT_EQ(Edit(id)->text().toStdString(), text) << "control " << id;
        EXPECT_EQ(List()->currentIndex(), scenario.optionType);
        EXPECT_TRUE(dialog->isVisible());
        if (scenario.message.empty()) {
            EXPECT_EQ(seen.count, 0);
            return;
        }
        ASSERT_EQ(seen.count, 1);
        EXPECT_EQ(seen.text.toStdString(), scenario.message);
        EXPECT_EQ(seen.title, QCoreApplication::applicationName());
        EXPECT_FALSE(seen.title.isEmpty());
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.buttons, QMessageBox::Ok);
        EXPECT_EQ(seen.owner, dialog.get());
        QLineEdit* box = Edit(scenario.focus);
        EXPECT_EQ(dialog->focusWidget(), box);
        EXPECT_EQ(box->selectedText(), box->text());
    }
};

TEST_P(CalculatorWindowScenarioTest, calculate_button_shows_the_result_or_says_which_box_is_wrong)
{
    const CalculatorScenario& scenario = GetParam();
    AnswerMessageBoxes();
    Type(scenario);
    QTest::mouseClick(Button(IDC_CALCULATE), Qt::LeftButton);
    ExpectOutcome(scenario);
}

INSTANTIATE_TEST_SUITE_P(Shared, CalculatorWindowScenarioTest, testing::ValuesIn(CalculatorScenarios()),
                         ScenarioName());

// OK reads the form as Calculate does: a bad box stops it the same way, and
// the window stays open.
class EnterWithABadBoxTest : public CalculatorWindowScenarioTest {};

TEST_P(EnterWithABadBoxTest, shows_why_keeps_the_window_and_selects_the_text)
{
    const CalculatorScenario& scenario = GetParam();
    AnswerMessageBoxes();
    Type(scenario);
    Focus(Edit(IDC_OPTION_PRICE));
    QTest::keyClick(Edit(IDC_OPTION_PRICE), Qt::Key_Return);
    ExpectOutcome(scenario);
}

INSTANTIATE_TEST_SUITE_P(Shared, EnterWithABadBoxTest, testing::ValuesIn(FailingScenarios()), ScenarioName());

TEST_F(CalculatorWindowTest, web_buttons_hand_their_plain_address_to_the_desktop)
{
    UrlCatcher desktop;
    QTest::mouseClick(Button(IDC_HOME_PAGE), Qt::LeftButton);
    QTest::mouseClick(Button(IDC_FEEDS), Qt::LeftButton);
    ASSERT_EQ(desktop.urls.size(), 2);
    EXPECT_EQ(desktop.urls[0], QUrl(TAVRIX_HOME_PAGE));
    EXPECT_EQ(desktop.urls[1], QUrl(TAVRIX_FEEDS_PAGE));
    for (const QUrl& url : desktop.urls) {
        EXPECT_TRUE(url.scheme() == "https" || url.scheme() == "http") << url.toString().toStdString();
        EXPECT_TRUE(url.path().isEmpty() || url.path() == "/") << url.toString().toStdString();
        EXPECT_FALSE(url.hasQuery()) << url.toString().toStdString();
    }
    EXPECT_EQ(Result(), "");
}

TEST_F(CalculatorWindowTest, caption_names_the_home_page_host)
{
    EXPECT_EQ(dialog->windowTitle(), "Quorvane - " + QUrl(TAVRIX_HOME_PAGE).host());
}

TEST_F(CalculatorWindowTest, is_a_fixed_size_window_of_its_own_centred_on_the_primary_screen)
{
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->windowType(), Qt::Window);
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((dialog->geometry().center() - centre).manhattanLength(), 1);
}

TEST_F(CalculatorWindowTest, carries_the_application_icon_in_small_and_big_sizes)
{
    const QList<QSize> sizes = dialog->windowIcon().availableSizes();
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)})
        EXPECT_TRUE(sizes.contains(size)) << size.width();
}

TEST_F(CalculatorWindowTest, each_input_is_named_by_its_label)
{
    const struct {
        int id;
        const char* name;
    } inputs[] = {
        {IDC_OPTION_PRICE, "Option Price: "},
        {IDC_SPOT_PRICE, "Spot Price:"},
        {IDC_STRIKE_PRICE, "Strike Price:"},
        {IDC_RISK_FREE_RATE, "Rf (%):"},
        {IDC_DAYS, "Days:"},
        {IDC_IMPLIED_VOLATILITY, "Implied Volatility(%):"},
    };
    for (const auto& input : inputs) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dialog->Control(input.id));
        ASSERT_NE(accessible, nullptr) << input.id;
        EXPECT_EQ(accessible->text(QAccessible::Name), input.name) << input.id;
    }
    // A list's name is its entry; its label is linked to it instead.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
    ASSERT_NE(list, nullptr);
    QStringList labels;
    for (const auto& [label, relation] : list->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList{"Option Type:"});
}

}  // namespace
}  // namespace tavrix::test
