// Dialog units on Qt: the base units of a font and the conversion to pixels.
#pragma once

#include <QRect>

class QFont;

namespace tavrix::qt {

// The dialog font's base units: the average width of a letter and the
// height of a line, in pixels. A horizontal dialog unit is a quarter of the
// first, a vertical one an eighth of the second.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;

    static DialogBaseUnits ForFont(const QFont& font);

    int ToPixelsX(int dialogUnits) const;
    int ToPixelsY(int dialogUnits) const;
    QRect ToPixels(const QRect& dialogUnits) const;
};

}  // namespace tavrix::qt
