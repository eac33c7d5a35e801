#pragma once

// The user's own mouse, played with XTest relative motion (which pointer
// barriers hold, unlike warps). On the display of $DISPLAY.
namespace userinput {

bool moveMouseBy(int dx, int dy);
// Tells the window manager (or nobody) that the window wants to be minimised.
bool iconify(unsigned long window);

} // namespace userinput
