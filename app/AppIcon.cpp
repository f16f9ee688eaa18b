/*
 * Paints the program's icon in code on a 48 by 48 design grid and packs it into one QIcon at four
 * pixel sizes. Each size gets its own transparent pixmap, scaled so that the grid fills it, and
 * DrawIcon then paints the same shapes on it.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Draws in the 48-unit design coordinates only; the caller scales the painter first, so the shapes
// never depend on the pixmap's size.
void DrawIcon(QPainter& painter) {
    const QColor ink(0x44, 0x54, 0x6a);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, 2);
    pen.setJoinStyle(Qt::RoundJoin);

    QPainterPath sheet;
    sheet.moveTo(9, 3);
    sheet.lineTo(31, 3);
    sheet.lineTo(40, 12);
    sheet.lineTo(40, 45);
    sheet.lineTo(9, 45);
    sheet.closeSubpath();
    painter.setPen(pen);
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);

    // The fold is drawn with the sheet's pen still set; the brush fills its open path as if it
    // were closed, giving a shaded triangle in the corner.
    QPainterPath corner;
    corner.moveTo(31, 3);
    corner.lineTo(31, 12);
    corner.lineTo(40, 12);
    painter.setBrush(QColor(0xdf, 0xe6, 0xee));
    painter.drawPath(corner);

    // Every shape from here on is filled with no outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x6f, 0xa8, 0xdc));
    painter.drawRect(QRectF(13, 17, 23, 18));
    painter.setBrush(QColor(0xff, 0xd9, 0x66));
    painter.drawEllipse(QPointF(30, 22), 3, 3);
    QPainterPath hills;
    hills.moveTo(13, 35);
    hills.lineTo(21, 25);
    hills.lineTo(27, 31);
    hills.lineTo(30, 28);
    hills.lineTo(36, 35);
    hills.closeSubpath();
    painter.setBrush(QColor(0x38, 0x76, 0x1d));
    painter.drawPath(hills);
    painter.setBrush(ink);
    painter.drawRect(QRectF(13, 38, 16, 2));
}

} // namespace

QIcon MakeAppIcon() {
    QIcon icon;
    // Each size is drawn on its own rather than one large pixmap being shrunk, so that small sizes
    // are antialiased at their own resolution.
    for (const int side : {16, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        // A new QPixmap holds undefined contents; clearing it keeps everything outside the sheet
        // transparent.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // For example, side 16 gives a scale of 1/3, so the sheet's right edge at x 40 lands near
        // 13.3 pixels.
        painter.scale(side / 48.0, side / 48.0);
        DrawIcon(painter);
        icon.addPixmap(pixmap);
    }
    return icon;
}
