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

// A fixed system for tests: a 1024 x 768 screen at 15 twips per pixel.
class FakeSystem : public System {
public:
    QSize screenPixels() override { return screen; }
    int twipsPerPixelX() override { return twips; }
    int twipsPerPixelY() override { return twips; }
    int frameWidth() override { return 4; }
    int frameHeight() override { return 4; }
    int captionHeight() override { return 20; }
    qint64 freeMemoryBytes() override { return freeMemory; }
    unsigned winFlags() override { return flags; }
    void beep() override { ++beeps; }
    void setBusyCursor(bool busy) override { busyCursor = busy; }
    QDateTime currentDateTime() override
    {
        return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
    }

    QSize screen { 1024, 768 };
    int twips = 15;
    qint64 freeMemory = 3000000;
    unsigned flags = WinFlagEnhancedMode | WinFlagCoprocessor;
    int beeps = 0;
    bool busyCursor = false;
    QDateTime fixedNow; // the clock stands still here when valid; else it runs
};

} // namespace platform
