/*
 * Turns the main window's stored settings into a pixel rectangle and a window state, and turns a
 * window's rectangle back into settings. Restoring reads five strings, applies defaults and rules
 * in twips, and converts to pixels last; saving converts pixels to twips and then writes key by
 * key. The rule functions take the screen measures as parameters, while the two wrappers around
 * them use the settings section of CurrentScreenName and the global Screen.
 */
#include "WindowGeometry.h"

#include "Ini.h"
#include "Settings.h"
#include "SettingsKeys.h"

#include "platform/System.h"

#include <algorithm>
#include <limits>

namespace config {

namespace {

    // X11 refuses windows above this size; a stored size beyond it is a corrupt value.
    constexpr qint64 LargestWindowPixels = 32767;

    std::optional<qint64> twipsValue(const QString& text)
    {
        // A missing key is answered here, before any parsing, so the caller keeps its default.
        if (text == QLatin1String("?"))
            return std::nullopt;
        return numericValue(
            text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    }

} // namespace

MainWindowGeometry restoredGeometry(const StoredGeometry& stored, int screenPixelsX,
    int screenPixelsY, int twipsPerPixelX, int twipsPerPixelY)
{
    const qint64 screenTwipsX = platform::pixelsToTwips(screenPixelsX, twipsPerPixelX);
    const qint64 screenTwipsY = platform::pixelsToTwips(screenPixelsY, twipsPerPixelY);

    // Without stored values the window covers 0.9 by 0.85 of the screen, centred.
    qint64 width = qint64(screenTwipsX * 0.9);
    qint64 height = qint64(screenTwipsY * 0.85);
    // Left and top are derived before the stored values are looked at. On a screen 28800 twips
    // wide the default width is 25920 and left is 1440; a stored width without a stored left keeps
    // that 1440.
    qint64 left = (screenTwipsX - width) / 2;
    qint64 top = (screenTwipsY - height) / 2;

    // A stored value counts only where its rule holds; else the default stays.
    if (auto v = twipsValue(stored.left); v && *v < screenTwipsX)
        left = *v;
    // There is no lower limit, so a negative position is kept; fitOnScreen is the step that moves
    // a frame into sight.
    if (auto v = twipsValue(stored.top); v && *v < screenTwipsY)
        top = *v;
    if (auto v = twipsValue(stored.width); v && *v > 0)
        width = *v;
    if (auto v = twipsValue(stored.height); v && *v > 0)
        height = *v;

    MainWindowGeometry geometry;
    // The size is clamped after the conversion, so a positive twips value that comes out as 0
    // pixels still gives a width or height of 1.
    geometry.outer = QRect(platform::twipsToPixels(left, twipsPerPixelX),
        platform::twipsToPixels(top, twipsPerPixelY),
        int(qBound<qint64>(
            qint64(1), platform::twipsToPixels(width, twipsPerPixelX), LargestWindowPixels)),
        int(qBound<qint64>(
            qint64(1), platform::twipsToPixels(height, twipsPerPixelY), LargestWindowPixels)));

    // The state: text that is no number is the normal state, a number that is no state is
    // ignored.
    const qint64 state = stored.state == QLatin1String("?")
        ? 0
        : numericValue(
            stored.state, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max())
              .value_or(0);
    // Any other number, such as 3, leaves the default state, Normal.
    if (state == 1)
        geometry.state = WindowState::Minimised;
    else if (state == 2)
        geometry.state = WindowState::Maximised;
    return geometry;
}

MainWindowGeometry restoreMainWindowGeometry()
{
    StoredGeometry stored;
    stored.left = GetIni(CurrentScreenName, WindowLeftKey);
    stored.top = GetIni(CurrentScreenName, WindowTopKey);
    stored.width = GetIni(CurrentScreenName, WindowWidthKey);
    stored.height = GetIni(CurrentScreenName, WindowHeightKey);
    stored.state = GetIni(CurrentScreenName, WindowStateKey);
    return restoredGeometry(stored, Screen.ScreenPixelsX, Screen.ScreenPixelsY,
        Screen.TwipsPerPixelX, Screen.TwipsPerPixelY);
}

QRect fitOnScreen(const QRect& outer, const QRect& screen)
{
    if (screen.isEmpty())
        return outer;
    // Shrinking comes first: it keeps the upper limit of both clamps below from falling under the
    // lower one, which std::clamp requires.
    const QSize size = outer.size().boundedTo(screen.size());
    // On a screen from 0 with width 1280, a frame 1000 wide may start at 0 to 280, so a left of
    // 1500 becomes 280.
    const int left
        = std::clamp(outer.left(), screen.left(), screen.left() + screen.width() - size.width());
    const int top
        = std::clamp(outer.top(), screen.top(), screen.top() + screen.height() - size.height());
    return QRect(QPoint(left, top), size);
}

QList<QPair<QString, QString>> windowPositionValues(
    bool maximised, const QRect& outerPixels, int twipsPerPixelX, int twipsPerPixelY)
{
    // The four rectangle keys are not written, so the normal frame memorized earlier stays in the
    // settings.
    if (maximised)
        return { { WindowStateKey, QStringLiteral("2") } };
    // State "0" is written too, as it has to replace a "2" left by an earlier maximised window.
    return {
        { WindowLeftKey,
            signedDecimal(platform::pixelsToTwips(outerPixels.left(), twipsPerPixelX)) },
        { WindowTopKey, signedDecimal(platform::pixelsToTwips(outerPixels.top(), twipsPerPixelY)) },
        { WindowWidthKey,
            signedDecimal(platform::pixelsToTwips(outerPixels.width(), twipsPerPixelX)) },
        { WindowHeightKey,
            signedDecimal(platform::pixelsToTwips(outerPixels.height(), twipsPerPixelY)) },
        { WindowStateKey, QStringLiteral("0") },
    };
}

void memorizeWindowPosition(bool maximised, const QRect& outerPixels)
{
    // State comes last in the list, so a failure at an earlier key leaves the old state in place.
    for (const auto& [key, value] : windowPositionValues(
             maximised, outerPixels, Screen.TwipsPerPixelX, Screen.TwipsPerPixelY)) {
        // The first failure has been reported; the rest would fail the same way.
        if (WriteIni(CurrentScreenName, key, value) != 0)
            return;
    }
}

} // namespace config
