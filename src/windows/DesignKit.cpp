/*
 * Converts between twips and pixels, draws straight lines as thin widgets, and runs modal dialogs
 * that a registered driver can operate. All conversions take their scale from the configuration
 * through one guarded helper. A driver set with setModalDriver stays in force for later runModal
 * calls, each of which queues it before entering the dialog's own event loop.
 */
#include "DesignKit.h"

#include "config/Settings.h"

#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace windows {

namespace {
    ModalDriver g_driver;

    // A factor of zero or less falls back to 15, so the conversions never divide by zero.
    int perPixel(int factor) { return factor > 0 ? factor : 15; }
}

// Rounding makes the way back inexact: at 15 twips per pixel, 100 twips become 7 pixels, and 7
// pixels become 105 twips.
int twipsToPixelsX(int twips) { return qRound(double(twips) / perPixel(config::TwipsPerPixelX)); }
int twipsToPixelsY(int twips) { return qRound(double(twips) / perPixel(config::TwipsPerPixelY)); }
int pixelsToTwipsX(int pixels) { return pixels * perPixel(config::TwipsPerPixelX); }
int pixelsToTwipsY(int pixels) { return pixels * perPixel(config::TwipsPerPixelY); }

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

void setModalDriver(ModalDriver driver) { g_driver = std::move(driver); }

int runModal(QDialog& dialog)
{
    if (g_driver) {
        QPointer<QDialog> target(&dialog);
        // Queued before exec() because exec() blocks: the zero timer fires inside the dialog's
        // loop. With the dialog as context, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &dialog, [target] {
            if (!target || !target->isVisible())
                return;
            // Runs a copy, so a driver that calls setModalDriver does not destroy the function
            // being executed.
            ModalDriver driver = g_driver;
            driver(*target);
            // A driver that left its dialog open would hang the test: close it plainly.
            if (target && target->isVisible()) {
                qWarning(
                    "runModal: the driver left \"%s\" open", qPrintable(target->windowTitle()));
                target->done(QDialog::Rejected);
            }
        });
    }
    return dialog.exec();
}

} // namespace windows
