#pragma once

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

// The remembered geometry of the main window: the keys "Left", "Top", "Width", "Height"
// (twips, the outer rectangle with border and caption) and "State" of the section of
// CurrentScreenName.
namespace config {

enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };

struct MainWindowGeometry {
    QRect outer; // screen pixels, border and caption included
    WindowState state = WindowState::Normal;
};

// The stored values as read: "?" for a missing key.
struct StoredGeometry {
    QString left = QStringLiteral("?"), top = QStringLiteral("?"), width = QStringLiteral("?"),
            height = QStringLiteral("?"), state = QStringLiteral("?");
};

// The restore rules on their own: a default of 0.9 by 0.85 of the screen, centred; then each
// key applied only when its rule holds ("Left" below the screen width in twips, "Top" below
// its height, "Width" and "Height" above 0; unreadable keys are skipped); then the state.
MainWindowGeometry restoredGeometry(const StoredGeometry& stored, int screenPixelsX,
    int screenPixelsY, int twipsPerPixelX, int twipsPerPixelY);

// The same with the stored values of CurrentScreenName and the recorded screen measures.
MainWindowGeometry restoreMainWindowGeometry();

// The outer rectangle shrunk where it is larger than `screen` and moved until all of it lies on
// `screen`: a frame remembered on a larger screen, or at a smaller scale, opens wholly in sight.
QRect fitOnScreen(const QRect& outer, const QRect& screen);

// What the Memorize command writes: the four keys in the signed decimal form and "State" "0";
// for a maximised window only "State" "2".
QList<QPair<QString, QString>> windowPositionValues(
    bool maximised, const QRect& outerPixels, int twipsPerPixelX, int twipsPerPixelY);

// Writes those values to the section of CurrentScreenName.
void memorizeWindowPosition(bool maximised, const QRect& outerPixels);

} // namespace config
