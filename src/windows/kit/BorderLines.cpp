#include "windows/kit/BorderLines.h"

#include <QEvent>
#include <QObject>
#include <QPainter>
#include <QWidget>

namespace windows {

namespace {

    const char* const LineNames[4]
        = { "linFormTop", "linFormLeft", "linFormRight", "linFormBottom" };

    class BorderLineWidget : public QWidget {
    public:
        BorderLineWidget(bool white, QWidget* parent)
            : QWidget(parent)
            , m_white(white)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFocusPolicy(Qt::NoFocus);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), m_white ? QColor(Qt::white) : QColor(128, 128, 128));
        }

    private:
        bool m_white;
    };

    class BorderLinesOnResize : public QObject {
    public:
        explicit BorderLinesOnResize(QWidget* window)
            : QObject(window)
        {
            createBorderLines(window, m_lines);
            window->installEventFilter(this);
            placeBorderLines(window, m_lines);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
                placeBorderLines(static_cast<QWidget*>(watched), m_lines);
            return false;
        }

    private:
        QWidget* m_lines[4] {};
    };

} // namespace

void createBorderLines(QWidget* window, QWidget* lines[4])
{
    for (int i = 0; i < 4; ++i) {
        lines[i] = new BorderLineWidget(i == BorderTop || i == BorderLeft, window);
        lines[i]->setObjectName(QLatin1String(LineNames[i]));
    }
}

void placeBorderLines(QWidget* window, QWidget* const lines[4])
{
    // One pixel in the design's units is one pixel here; the twips factors cancel out.
    const int p = 1;
    const int w = window->width();
    const int h = window->height();
    // linFormTop (p, p)-(W, p); linFormLeft (p, p)-(p, H): one pixel, white.
    lines[BorderTop]->setGeometry(p, p, qMax(0, w - p), p);
    lines[BorderLeft]->setGeometry(p, p, p, qMax(0, h - p));
    // linFormRight (W - p, 2p)-(W - p, H); linFormBottom (2p, H - p)-(W - p, H - p): two
    // pixels, dark, so that they cover the last two pixel rows and columns.
    lines[BorderRight]->setGeometry(w - 2 * p, 2 * p, 2 * p, qMax(0, h - 2 * p));
    lines[BorderBottom]->setGeometry(2 * p, h - 2 * p, qMax(0, w - 2 * p), 2 * p);
    for (int i = 0; i < 4; ++i) {
        lines[i]->raise();
        lines[i]->show();
    }
}

void PlaceBorderLines(QWidget* window)
{
    QWidget* lines[4] {};
    for (int i = 0; i < 4; ++i)
        lines[i]
            = window->findChild<QWidget*>(QLatin1String(LineNames[i]), Qt::FindDirectChildrenOnly);
    if (!lines[0] || !lines[1] || !lines[2] || !lines[3])
        createBorderLines(window, lines);
    placeBorderLines(window, lines);
}

void installBorderLines(QWidget* window) { new BorderLinesOnResize(window); }

} // namespace windows
