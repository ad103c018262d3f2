// The Qt dialogs against their templates: every control where its dialog
// units put it, in two font sizes.

#include <cmath>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

#include "ui/layout/dialog_templates.h"
#include "ui/qt/about_dlg.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/tavrix_dlg.h"

namespace tavrix::qt {
namespace {

TEST(DialogUnits, convert_to_pixels_rounding_halves_away_from_zero)
{
    // The group box of the calculator, 7, 17, 321 x 99 dialog units.
    const QRect groupBox(7, 17, 321, 99);
    EXPECT_EQ((DialogBaseUnits{7, 16}.ToPixels(groupBox)), QRect(12, 34, 562, 198));
    EXPECT_EQ((DialogBaseUnits{6, 13}.ToPixels(groupBox)), QRect(11, 28, 482, 161));
    EXPECT_EQ((DialogBaseUnits{8, 20}.ToPixels(QRect(1, 1, 335, 178))), QRect(2, 3, 670, 445));
}

// Base units measured the way the layout is defined: the rounded average
// advance of the 52 letters, and the line height.
DialogBaseUnits Measure(const QFont& font)
{
    const QFontMetrics metrics(font);
    const double letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return DialogBaseUnits{static_cast<int>(std::floor(letters / 52.0 + 0.5)), metrics.height()};
}

int Pixels(int dialogUnits, int baseUnit, int unitsPerBase)
{
    return static_cast<int>(std::floor(double(dialogUnits) * baseUnit / unitsPerBase + 0.5));
}

// Every control sits where its template puts it, in pixels of the dialog
// font; labels may reach further right so their text is never cut.
void ExpectLayout(const CDialog& dialog, const DialogTemplate& layout, const DialogBaseUnits& units)
{
    EXPECT_EQ(dialog.size(), QSize(Pixels(layout.cx, units.x, 4), Pixels(layout.cy, units.y, 8)));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    ASSERT_EQ(dialog.Controls().size(), layout.controls.size());
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlTemplate& control = layout.controls[i];
        const QWidget* widget = dialog.Controls()[i];
        SCOPED_TRACE(control.text);
        SCOPED_TRACE(control.id);
        EXPECT_EQ(widget->parentWidget(), &dialog);
        const QRect at = widget->geometry();
        EXPECT_EQ(at.x(), Pixels(control.x, units.x, 4));
        EXPECT_EQ(at.y(), Pixels(control.y, units.y, 8));
        const int width = Pixels(control.cx, units.x, 4);
        const int height = Pixels(control.cy, units.y, 8);
        switch (control.kind) {
        case ControlKind::Static:
            EXPECT_EQ(at.height(), height);
            EXPECT_GE(at.width(), width);
            EXPECT_GE(at.width(), widget->sizeHint().width()) << "label text is cut";
            break;
        case ControlKind::ComboBox:
            // Closed, the list is as tall as it needs; the template height is
            // that of the open list.
            EXPECT_EQ(at.width(), width);
            EXPECT_EQ(at.height(), widget->sizeHint().height());
            EXPECT_LT(at.height(), height);
            break;
        default:
            EXPECT_EQ(at.size(), QSize(width, height));
            break;
        }
    }
}

QFont SizedFont(int pointSize)
{
    QFont font("DejaVu Sans");
    font.setPointSize(pointSize);
    return font;
}

// Dialog fonts by point size; made once the application exists, since a
// font's resolution comes from the screen.
class DialogLayoutTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        saved = QApplication::font();
        const QFont font = SizedFont(GetParam());
        QApplication::setFont(font);
        units = Measure(font);
    }
    void TearDown() override { QApplication::setFont(saved); }

    QFont saved;
    DialogBaseUnits units;
};

TEST_P(DialogLayoutTest, calculator_window_follows_its_template_in_the_dialog_font)
{
    CTavrixDlg dialog;
    EXPECT_EQ(dialog.BaseUnits().x, units.x);
    EXPECT_EQ(dialog.BaseUnits().y, units.y);
    ExpectLayout(dialog, CalculatorDialogTemplate(), units);
}

TEST_P(DialogLayoutTest, about_box_follows_its_template_in_the_dialog_font)
{
    CTavrixDlg calculator;
    CAboutDlg about(&calculator);
    ExpectLayout(about, AboutBoxTemplate(), units);
}

INSTANTIATE_TEST_SUITE_P(Fonts, DialogLayoutTest, testing::Values(8, 15));

TEST(DialogLayoutFonts, the_two_fonts_have_different_base_units)
{
    // Otherwise the layout tests above could not tell scaling from a
    // hard-wired size.
    const DialogBaseUnits small = Measure(SizedFont(8));
    const DialogBaseUnits large = Measure(SizedFont(15));
    EXPECT_LT(small.x, large.x);
    EXPECT_LT(small.y, large.y);
}

}  // namespace
}  // namespace tavrix::qt
