#pragma once

class QWidget;

// F1 in any window or dialog opens the help file at the topic of the focused window or
// of the open menu. Windows name their topic with setHelpContext (the property
// "helpContext"); the frame's child windows answer through MdiChild::helpContext().
namespace windows {

inline constexpr int HelpMainFrame = 5; // the frame, and "&Contents"
inline constexpr int HelpEnterScreenName = 140;

void setHelpContext(QWidget* widget, int topic);
// The topic of the nearest window up from `widget` that names one; the frame's when none does.
int helpContextFor(QWidget* widget);
// The topic F1 opens now: the open menu's, else the focused window's.
int currentHelpContext();

// Installs the F1 key on the whole application (once).
void installHelpKey();

} // namespace windows
