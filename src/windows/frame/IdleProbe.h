#pragma once

// A hook for benchmarks and smoke tests that start the real program and need to know from
// outside when its start-up is over. It is active only when the environment variable
// POSTLYNE_QUIT_WHEN_IDLE is set:
// - every message box takes its default button at once, and its text goes to stderr as
//   "postlyne: box: " + text, so that no question waits for a user;
// - the first time the event loop has nothing left to do after the start-up, the program
//   prints "postlyne: idle main window" on stdout (or "postlyne: idle without main window"
//   when the main window is not shown) and quits.
namespace windows {

// True when the variable is set; the answering message boxes are then installed. Call once,
// before the start-up.
bool idleProbeRequested();

// Arms the quit on the first idle moment of the event loop. Call after the start-up has run.
void quitWhenIdle();

} // namespace windows
