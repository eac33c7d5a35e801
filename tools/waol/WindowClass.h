#pragma once

#include <QIcon>

class QWidget;

namespace waol {

// Gives one top-level window the window class "AOL Frame" (the class part of
// WM_CLASS). Qt writes the application's name into every window it creates, so
// this is written on the native window after it exists and before it is shown.
void setFrameWindowClass(QWidget* window);

// The client's icon: a white triangle on blue, drawn, so that no image file is needed.
QIcon clientIcon();

} // namespace waol
