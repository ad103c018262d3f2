// The toolkit's floor for the calculator: a Qt dialog with the same
// controls at the same places and nothing else (no form, no numerics, no
// icon, no menu entry), run modally the way the calculator runs.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

enum class Kind { Group, Label, Combo, Edit, Button };

struct Control {
    Kind kind;
    const char* text;
    int x, y, w, h;  // dialog units
};

// The calculator's window in template order.
const Control kControls[] = {
    {Kind::Group, "Input Data ", 7, 17, 321, 99},
    {Kind::Label, "Option Type:", 20, 39, 43, 8},
    {Kind::Combo, "", 71, 37, 72, 42},
    {Kind::Label, "Option Price: ", 158, 39, 44, 8},
    {Kind::Edit, "17.54", 209, 37, 72, 15},
    {Kind::Label, "Spot Price:", 27, 69, 36, 8},
    {Kind::Edit, "263.95", 71, 65, 72, 15},
    {Kind::Label, "Strike Price:", 163, 69, 39, 8},
    {Kind::Edit, "250", 207, 65, 72, 15},
    {Kind::Label, "Rf (%):", 37, 99, 26, 8},
    {Kind::Edit, "0.34", 71, 96, 72, 15},
    {Kind::Label, "Days:", 182, 99, 20, 8},
    {Kind::Edit, "17", 207, 96, 72, 15},
    {Kind::Button, "&Calculate", 41, 157, 50, 14},
    {Kind::Button, "&Brennox", 117, 157, 78, 14},
    {Kind::Button, "&Feeds", 229, 157, 71, 14},
    {Kind::Label, "Implied Volatility(%):", 74, 132, 68, 8},
    {Kind::Edit, "", 149, 129, 72, 15},
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Quorvane - www.brennox.example"));

    const QFontMetrics metrics(dialog.font());
    const int baseX =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) + 26) / 52;
    const int baseY = metrics.height();
    const auto px = [&](int x, int y, int w, int h) {
        return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
    };

    for (const Control& c : kControls) {
        const QString text = QString::fromLatin1(c.text);
        QWidget* widget = nullptr;
        switch (c.kind) {
        case Kind::Group:
            widget = new QGroupBox(text, &dialog);
            break;
        case Kind::Label:
            widget = new QLabel(text, &dialog);
            break;
        case Kind::Edit:
            widget = new QLineEdit(text, &dialog);
            break;
        case Kind::Button:
            widget = new QPushButton(text, &dialog);
            break;
        case Kind::Combo: {
            auto* combo = new QComboBox(&dialog);
            combo->addItems({QStringLiteral("Call"), QStringLiteral("Put")});
            widget = combo;
            break;
        }
        }
        // A drop-down list's height in the template is that of its open list.
        widget->setGeometry(c.kind == Kind::Combo ? px(c.x, c.y, c.w, 14) : px(c.x, c.y, c.w, c.h));
    }
    dialog.setFixedSize(px(0, 0, 335, 178).size());
    dialog.exec();
    return 0;
}
