/*
 * Draws the icon from shapes laid out on a 32-unit grid and gathers five sizes of it into one
 * QIcon.
 */
#include "windows/kit/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace windows {

void paintProgramIcon(QPainter& painter, qreal size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 64, s is 2 and the envelope starts at (4, 14), 56 wide and 38 high.
    const qreal s = size / 32.0;
    const QRectF envelope(2 * s, 7 * s, 28 * s, 19 * s);
    // At size 16 the scaled pen would be 0.75 wide; the floor of 1 keeps the outline visible.
    painter.setPen(QPen(QColor(0, 0, 96), qMax(1.0, 1.5 * s)));
    painter.setBrush(QColor(255, 250, 225));
    painter.drawRect(envelope);
    QPainterPath flap;
    flap.moveTo(envelope.topLeft());
    flap.lineTo(envelope.center().x(), envelope.top() + 11 * s);
    flap.lineTo(envelope.topRight());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(flap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 30));
    painter.drawEllipse(QPointF(envelope.center().x(), envelope.top() + 11 * s), 3 * s, 3 * s);
}

namespace {

    QPixmap letterPicture(int size)
    {
        QPixmap pixmap(size, size);
        // A new QPixmap holds undefined pixels until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintProgramIcon(painter, size);
        return pixmap;
    }

} // namespace

QIcon programIcon()
{
    // Built at the first call, since a QPixmap needs the application object to exist.
    static const QIcon icon = [] {
        QIcon result;
        for (int size : { 16, 24, 32, 48, 64 })
            result.addPixmap(letterPicture(size));
        return result;
    }();
    return icon;
}

} // namespace windows
