#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>

namespace platform {

// Facts about the screen and the system, and the small signals to the user.
class System {
public:
    virtual ~System() = default;
    virtual QSize screenPixels() = 0;
    virtual int twipsPerPixelX() = 0; // 15 at 96 dots per inch
    virtual int twipsPerPixelY() = 0;
    virtual int frameWidth() = 0; // border of a sizable window, pixels
    virtual int frameHeight() = 0;
    virtual int captionHeight() = 0;
    virtual qint64 freeMemoryBytes() = 0;
    // Mode and coprocessor flags as the about box tests them: 32 "enhanced mode"
    // (a 32- or 64-bit protected-mode system), 1024 "math coprocessor" (an FPU).
    virtual unsigned winFlags() = 0;
    virtual void beep() = 0;
    virtual void setBusyCursor(bool busy) = 0;
    // The local date and time, as the archives' entries note it.
    virtual QDateTime currentDateTime() = 0;
};

enum WinFlag : unsigned { WinFlagEnhancedMode = 32, WinFlagCoprocessor = 1024 };

// Twips (1440 to the inch) are the unit of the window designs and of the stored window
// places; a screen's factor in twips per pixel turns them into whole pixels. A factor
// that is not positive (no screen known yet) counts as that of 96 dots per inch.
inline constexpr int DefaultTwipsPerPixel = 15;
inline int usableTwipsPerPixel(int twipsPerPixel)
{
    return twipsPerPixel > 0 ? twipsPerPixel : DefaultTwipsPerPixel;
}
inline int twipsToPixels(qint64 twips, int twipsPerPixel)
{
    return int(qRound64(double(twips) / usableTwipsPerPixel(twipsPerPixel)));
}
inline qint64 pixelsToTwips(qint64 pixels, int twipsPerPixel)
{
    return pixels * usableTwipsPerPixel(twipsPerPixel);
}

} // namespace platform
