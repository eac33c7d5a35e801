#pragma once

#include <memory>

// The floor under one synchronous keystroke string: a key pressed and released
// with XTest, XSync, then one _NET_WM_PING to the target and the wait for its
// echo. Nothing can deliver a key and know that the target has read it in
// fewer round trips. Xlib stays inside KeyFloor.cpp.
class KeyFloor {
public:
    KeyFloor();
    ~KeyFloor();

    // Opens a connection of its own to $DISPLAY; `target` is the top-level X
    // window that has the focus and answers the pings.
    bool open(unsigned long target);
    // Types one character key ('x', or '\b' for Backspace) and returns the
    // milliseconds it took; a negative value when the target did not answer.
    double type(char key);
    // One key given by its X keysym, with Ctrl held when asked, the same way.
    double press(unsigned long keysym, bool ctrl = false);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
