#include "windows/kit/DesignKit.h"

#include "config/Settings.h"
#include "platform/System.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace windows {

int twipsToPixelsX(int twips)
{
    return platform::twipsToPixels(twips, config::Screen.TwipsPerPixelX);
}
int twipsToPixelsY(int twips)
{
    return platform::twipsToPixels(twips, config::Screen.TwipsPerPixelY);
}
int pixelsToTwipsX(int pixels)
{
    return int(platform::pixelsToTwips(pixels, config::Screen.TwipsPerPixelX));
}
int pixelsToTwipsY(int pixels)
{
    return int(platform::pixelsToTwips(pixels, config::Screen.TwipsPerPixelY));
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(
        twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

LineControl::LineControl(Shade shade, int width, QWidget* parent)
    : QWidget(parent)
    , m_shade(shade)
    , m_width(qMax(1, width))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(m_width, m_width);
}

void LineControl::setLine(QPoint from, QPoint to)
{
    m_from = from;
    m_to = to;
    const int left = qMin(from.x(), to.x());
    const int top = qMin(from.y(), to.y());
    // A line covers its end points, so a horizontal line from x1 to x2 is x2 - x1 + 1 wide.
    if (from.y() == to.y())
        setGeometry(left, top, qAbs(to.x() - from.x()) + 1, m_width);
    else
        setGeometry(left, top, m_width, qAbs(to.y() - from.y()) + 1);
}

void LineControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(
        rect(), m_shade == Shade::White ? QColor(Qt::white) : palette().color(QPalette::Dark));
}

QFont letterHeaderFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    return font;
}

QFont letterBodyFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    return font;
}

void onButtonFace(QWidget* widget)
{
    QPalette face = widget->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    widget->setPalette(face);
}

QLabel* addLetterLabel(QWidget* window, const QString& caption, const char* name, QRect rect)
{
    auto* label = new QLabel(caption, window);
    label->setObjectName(QLatin1String(name));
    label->setFont(letterHeaderFont());
    label->setGeometry(rect);
    return label;
}

QPushButton* addLetterButton(QWidget* window, const QString& caption, const char* name, QRect rect)
{
    auto* button = new QPushButton(caption, window);
    button->setObjectName(QLatin1String(name));
    button->setFont(letterHeaderFont());
    button->setGeometry(rect);
    button->setAutoDefault(false);
    return button;
}

void setUpHeaderField(QLineEdit* field, const char* name, QRect rect, QObject* eventFilter)
{
    field->setObjectName(QLatin1String(name));
    field->setFont(letterHeaderFont());
    field->setFrame(false);
    field->setGeometry(rect);
    onButtonFace(field);
    field->installEventFilter(eventFilter);
}

QWidget* addHidingPanel(QWidget* window)
{
    auto* panel = new QWidget(window);
    panel->setObjectName(QStringLiteral("PicHideMe"));
    panel->setAutoFillBackground(true);
    panel->hide();
    return panel;
}

} // namespace windows
