#pragma once

#include <windows.h>

#include <string>

// What the stand-in's windows share: fonts, the client's icon, window texts.
namespace waol {

HFONT uiFont();
HFONT fixedFont();

// Registers a window class of the stand-in: the client's icon (a white triangle
// on blue, drawn, so that no image file is needed), the arrow cursor, and the
// system colour `background` behind its controls.
bool registerWindowClass(const wchar_t* name, WNDPROC procedure, int background);

std::wstring windowText(HWND window);

} // namespace waol
