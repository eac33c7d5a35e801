#pragma once

#include "platform/Platform.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// Small pieces that the letter windows and their dialogs share: design sizes in
// twips, the straight lines of the old window designs, and the modal loop that tests
// can drive.
namespace windows {

// Design coordinates are twips; the screen's factors (15 at 96 dots per inch)
// turn them into pixels.
int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
QRect twipsRect(int left, int top, int width, int height);
// Whole pixels given back as twips, for the layout routines that think in twips.
int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);

// A straight line control: horizontal or vertical, drawn `width` pixels thick.
// White lines stand for the whiteness drawing mode, dark ones for the shadow.
class LineControl : public QWidget {
    Q_OBJECT
public:
    enum class Shade { White, Dark };
    LineControl(Shade shade, int width, QWidget* parent);

    // Places the line between two client points (pixels); one coordinate must agree.
    void setLine(QPoint from, QPoint to);
    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shade m_shade;
    int m_width;
    QPoint m_from, m_to;
};

// The parts that the read and the write window build alike.
// The 8.25-point face of their header labels, fields and buttons.
QFont letterHeaderFont();
// The fixed 9-point face of the letter body.
QFont letterBodyFont();
// Fields and labels stand on the button face, as the design has them.
void onButtonFace(QWidget* widget);
// A header label and a command button in the header face, placed at `rect` (pixels).
QLabel* addLetterLabel(QWidget* window, const QString& caption, const char* name, QRect rect);
QPushButton* addLetterButton(QWidget* window, const QString& caption, const char* name, QRect rect);
// What every header field has: its name and place, the header face without a frame on the
// button face, and the window's event filter.
void setUpHeaderField(QLineEdit* field, const char* name, QRect rect, QObject* eventFilter);
// The blank panel that covers the window while it is laid out (hidden until then).
QWidget* addHidingPanel(QWidget* window);

// Every modal dialog of the letter windows runs through the platform's runModal, which a
// test drives with a ModalDriver.
using platform::ModalDriver;
using platform::runModal;
using platform::setModalDriver;

} // namespace windows
