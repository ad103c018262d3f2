// Measuring a font's base units and converting dialog units to pixels.
#include "ui/qt/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QLatin1StringView>

namespace tavrix::qt {

namespace {

// a * b / c rounded to the nearest integer, halves away from zero, without
// going through floating point.
int MultiplyDivide(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

DialogBaseUnits DialogBaseUnits::ForFont(const QFont& font)
{
    // averageCharWidth() weighs every glyph of the font; the letters alone
    // give the width that text in the layout actually takes.
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QLatin1StringView("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogBaseUnits{(letters + 26) / 52, metrics.height()};
}

int DialogBaseUnits::ToPixelsX(int dialogUnits) const { return MultiplyDivide(dialogUnits, x, 4); }

int DialogBaseUnits::ToPixelsY(int dialogUnits) const { return MultiplyDivide(dialogUnits, y, 8); }

QRect DialogBaseUnits::ToPixels(const QRect& dialogUnits) const
{
    return QRect(ToPixelsX(dialogUnits.x()), ToPixelsY(dialogUnits.y()), ToPixelsX(dialogUnits.width()),
                 ToPixelsY(dialogUnits.height()));
}

}  // namespace tavrix::qt
