#pragma once

class QWidget;

// The raised border that every window and dialog draws one pixel inside its client
// area: a white line along the top and the left, a dark line two pixels wide along the
// right and the bottom. The lines are child widgets that let the mouse through.
namespace windows {

// The lines in this order: top, left, right, bottom (linFormTop, linFormLeft,
// linFormRight, linFormBottom).
enum BorderLine { BorderTop, BorderLeft, BorderRight, BorderBottom };

// Creates the four lines as children of `window` into `lines` (not yet placed).
void createBorderLines(QWidget* window, QWidget* lines[4]);
// Places the four lines by the window's client size; call it from every resize.
void placeBorderLines(QWidget* window, QWidget* const lines[4]);

// The same for windows that keep no array: the lines are the children named
// "linFormTop", "linFormLeft", "linFormRight" and "linFormBottom", created on the first call.
void PlaceBorderLines(QWidget* window);

// Creates the lines and re-places them on every resize of `window`, for dialogs that
// have no resize handler of their own.
void installBorderLines(QWidget* window);

} // namespace windows
