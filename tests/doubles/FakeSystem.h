#pragma once

#include "platform/System.h"

namespace platform {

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
