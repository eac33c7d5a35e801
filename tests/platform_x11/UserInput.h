#pragma once

#include <QString>

// The user's own mouse, played with XTest relative motion (which pointer
// barriers hold, unlike warps). On the display of $DISPLAY.
namespace userinput {

bool moveMouseBy(int dx, int dy);
// Tells the window manager (or nobody) that the window wants to be minimised.
bool iconify(unsigned long window);
// Gives another program's window a new caption, as the program itself might.
bool setCaption(unsigned long window, const QString& caption);

// A bare X11 window of the test's own, with no ping protocol: the kind of
// target for which the driver falls back on a bounded wait per key.
class PlainWindow {
public:
    enum class Shown { Yes, No };
    explicit PlainWindow(const char* caption, Shown shown = Shown::Yes);
    ~PlainWindow();
    bool ok() const { return m_window != 0; }
    // Puts a window created with Shown::No on the screen.
    void show();
    // Takes the keyboard focus, as a program does when the user clicks it.
    void takeFocus();
    // Asks for a new place (the window manager, if any, decides).
    void moveTo(int x, int y);
    unsigned long id() const { return m_window; }
    // The characters typed into it so far.
    QString typed();

private:
    void* m_display = nullptr;
    unsigned long m_window = 0;
    QString m_typed;
};

// A window manager that refuses what Postlyne asks of it, as wlroots compositors
// do by default: it ignores _NET_ACTIVE_WINDOW and centres every window on the
// screen whatever place is asked. Runs on $DISPLAY until it is killed; prints
// "ready" once it manages the screen. For a child process of the test.
int runRefusingWindowManager();

} // namespace userinput
