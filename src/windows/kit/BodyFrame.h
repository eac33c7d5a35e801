#pragma once

class QWidget;

namespace windows {

class LineControl;

// The sunken frame with its double divider that the letter windows draw around
// their body text (the write window and the read window share it).
struct BodyFrameLines {
    LineControl* linLeft = nullptr;
    LineControl* linTop = nullptr;
    LineControl* linRight = nullptr;
    LineControl* linBottom = nullptr;
    LineControl* linMidBlack = nullptr; // the divider's upper line
    LineControl* linMidWhite = nullptr; // three pixels below it
};
BodyFrameLines createBodyFrameLines(QWidget* window);

// Sizes `body` to the window's client area below its design top and places the
// frame around it; margins in pixels (the letter windows use 5 and 5).
void PlaceBodyFrame(
    QWidget* window, QWidget* body, const BodyFrameLines& lines, int marginX, int marginY);

// The raised frame around the focused header field.
struct FocusFrameLines {
    LineControl* linControlLeft = nullptr;
    LineControl* linControlTop = nullptr;
    LineControl* linControlRight = nullptr;
    LineControl* linControlBottom = nullptr;
};
FocusFrameLines createFocusFrameLines(QWidget* window);

// Frames `field` one pixel outside its rectangle, shows the field's text in bold
// and brings it to the front; HideFocusFrame takes all of it back.
void ShowFocusFrame(const FocusFrameLines& lines, QWidget* field);
void HideFocusFrame(const FocusFrameLines& lines, QWidget* field);
// Hides the four lines only (the layout does this on every resize).
void hideFocusLines(const FocusFrameLines& lines);

} // namespace windows
