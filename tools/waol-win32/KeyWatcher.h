#pragma once

namespace waol {

// Watches every key the client receives, in its own windows and in the system's
// dialogs and menus alike, for the event log; installed once, before the first
// window opens.
void watchKeys();

// The client's message loop, which gives "(^V)", "(^A)", "(^C)", Tab and Enter
// the client's own meaning in its document windows. Returns the exit code.
int runMessageLoop();

} // namespace waol
