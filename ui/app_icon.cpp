#include "ui/app_icon.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPixmap>

namespace tavrix {

namespace {

// A plain stand-in for a build without the icon images: a rounded square
// with a rising line, drawn at each size.
QIcon DrawnIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x4e, 0x79));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        painter.setPen(QPen(QColor(0xf2, 0xc1, 0x4e), size / 8.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(size * 0.2, size * 0.75), QPointF(size * 0.8, size * 0.25));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon LoadAppIcon()
{
    if (!QFile::exists(QStringLiteral(":/icons/tavrix-16.png")))
        return DrawnIcon();
    QIcon icon;
    for (const char* file : {":/icons/tavrix-16.png", ":/icons/tavrix-32.png", ":/icons/tavrix-48.png"})
        icon.addFile(QString::fromLatin1(file));
    // Only with an SVG image plug-in installed; the pictures above suffice.
    icon.addFile(QStringLiteral(":/icons/tavrix.svg"));
    return icon;
}

}  // namespace tavrix
