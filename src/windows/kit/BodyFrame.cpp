#include "windows/kit/BodyFrame.h"

#include "windows/kit/DesignKit.h"

#include <QWidget>

namespace windows {

BodyFrameLines createBodyFrameLines(QWidget* window)
{
    using Shade = LineControl::Shade;
    BodyFrameLines lines;
    // A sunken frame: dark along the top and the left, white along the right and the bottom.
    lines.linLeft = new LineControl(Shade::Dark, 2, window);
    lines.linTop = new LineControl(Shade::Dark, 2, window);
    lines.linRight = new LineControl(Shade::White, 1, window);
    lines.linBottom = new LineControl(Shade::White, 1, window);
    lines.linMidBlack = new LineControl(Shade::Dark, 2, window);
    lines.linMidWhite = new LineControl(Shade::White, 1, window);
    lines.linLeft->setObjectName(QStringLiteral("linLeft"));
    lines.linTop->setObjectName(QStringLiteral("linTop"));
    lines.linRight->setObjectName(QStringLiteral("linRight"));
    lines.linBottom->setObjectName(QStringLiteral("linBottom"));
    lines.linMidBlack->setObjectName(QStringLiteral("linMidBlack"));
    lines.linMidWhite->setObjectName(QStringLiteral("linMidWhite"));
    return lines;
}

void PlaceBodyFrame(QWidget* window, QWidget* body, const BodyFrameLines& lines, int mx, int my)
{
    const int p = 1;
    const int w = window->width();
    const int h = window->height();
    const int bodyLeft = mx + 2 * p;
    const int bodyTop = body->y();
    body->setGeometry(
        bodyLeft, bodyTop, qMax(0, w - 2 * bodyLeft), qMax(0, h - bodyTop - (my + p)));

    lines.linTop->setLine(QPoint(mx + p, my), QPoint(w - mx - p, my));
    lines.linLeft->setLine(QPoint(mx, my), QPoint(mx, h - my));
    lines.linRight->setLine(QPoint(w - mx - p, my), QPoint(w - mx - p, h - my));
    lines.linBottom->setLine(QPoint(mx + p, h - my), QPoint(w - mx - p, h - my));
    lines.linMidBlack->setLine(QPoint(mx + 2 * p, bodyTop - my), QPoint(w - mx - p, bodyTop - my));
    lines.linMidWhite->setLine(
        QPoint(mx + p, bodyTop - my + 3), QPoint(w - mx - p, bodyTop - my + 3));
    for (LineControl* line : { lines.linTop, lines.linLeft, lines.linRight, lines.linBottom,
             lines.linMidBlack, lines.linMidWhite }) {
        line->show();
        line->raise();
    }
}

FocusFrameLines createFocusFrameLines(QWidget* window)
{
    using Shade = LineControl::Shade;
    FocusFrameLines lines;
    // A raised frame: white along the top and the left, dark along the right and the bottom.
    lines.linControlLeft = new LineControl(Shade::White, 1, window);
    lines.linControlTop = new LineControl(Shade::White, 1, window);
    lines.linControlRight = new LineControl(Shade::Dark, 1, window);
    lines.linControlBottom = new LineControl(Shade::Dark, 1, window);
    lines.linControlLeft->setObjectName(QStringLiteral("linControlLeft"));
    lines.linControlTop->setObjectName(QStringLiteral("linControlTop"));
    lines.linControlRight->setObjectName(QStringLiteral("linControlRight"));
    lines.linControlBottom->setObjectName(QStringLiteral("linControlBottom"));
    hideFocusLines(lines);
    return lines;
}

void ShowFocusFrame(const FocusFrameLines& lines, QWidget* field)
{
    const QRect r = field->geometry().adjusted(-1, -1, 1, 1);
    const int right = r.x() + r.width() - 1;
    const int bottom = r.y() + r.height() - 1;
    lines.linControlTop->setLine(r.topLeft(), QPoint(right, r.y()));
    lines.linControlLeft->setLine(r.topLeft(), QPoint(r.x(), bottom));
    lines.linControlRight->setLine(QPoint(right, r.y()), QPoint(right, bottom));
    lines.linControlBottom->setLine(QPoint(r.x(), bottom), QPoint(right, bottom));
    for (LineControl* line : { lines.linControlTop, lines.linControlLeft, lines.linControlRight,
             lines.linControlBottom }) {
        line->show();
        line->raise();
    }
    QFont font = field->font();
    font.setBold(true);
    field->setFont(font);
    field->raise();
}

void hideFocusLines(const FocusFrameLines& lines)
{
    for (LineControl* line : { lines.linControlTop, lines.linControlLeft, lines.linControlRight,
             lines.linControlBottom })
        if (line)
            line->hide();
}

void HideFocusFrame(const FocusFrameLines& lines, QWidget* field)
{
    hideFocusLines(lines);
    QFont font = field->font();
    font.setBold(false);
    field->setFont(font);
    field->lower();
}

} // namespace windows
