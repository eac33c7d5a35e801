#pragma once

#include "CopyProgress.h"
#include "SentLetters.h"

#include "platform/WindowSystem.h"
#include "store/MailState.h"
#include "store/Queue.h"

#include <QSize>
#include <QString>

#include <functional>

// What the on-line session needs of Postlyne's own windows: the write windows it
// settles, copies and closes, the main window it hides, the read window it shows
// and the on-line panel. The windows layer installs the real one; the client's
// tests install a recording stand-in, so that the session's steps can be followed
// without a single widget.
namespace client {

class SessionWindows {
public:
    virtual ~SessionWindows() = default;

    // ---- write windows (indexes into windows::WriteWindows / store::WriteInfo)
    // Settles the letter of slot `index` with the user (DirtyMail).
    virtual store::QueueOutcome dirtyMail(int index) = 0;
    // The fields of the window in slot `index` as the window holds them: Subject,
    // Date, To, CC, From, Body, and in AttachedFile the attachment label's path.
    virtual store::LetterRecord writeWindowLetter(int index) = 0;
    // Closes the window in slot `index` without asking; the later windows move down.
    virtual void closeWriteWindow(int index) = 0;
    // A new write window with the record's Subject, Date, To, CC and text, the
    // attachment shown when `letter.AttachedFile` is not empty, minimised.
    virtual void openKeptLetter(const store::LetterRecord& letter) = 0;

    // ---- main window and read window
    virtual void showMainWindow() = 0;
    virtual void hideMainWindow() = 0;
    virtual void closeReadWindow() = 0;
    // Enables the read window's Next button.
    virtual void enableReadWindowNext() = 0;
    // The read window in normal state, loaded and shown when needed.
    virtual void showReadWindow() = 0;

    // ---- the on-line panel frmOnLine
    // Loads and shows the panel (not modal); its Load runs the placement, at every
    // showing.
    virtual void showPanel() = 0;
    // Closes the panel, when it is open; its Unload shows the main window.
    virtual void closePanel() = 0;
    virtual bool panelIsOpen() = 0;
    virtual bool panelIsMinimised() = 0;
    // The panel's size and position in twips.
    virtual QSize panelSizeTwips() = 0;
    virtual void movePanelTwips(int left, int top) = 0;
    // The panel's outer rectangle in screen pixels; false when it is not shown.
    virtual bool panelRect(platform::WindowRect& rect) = 0;
    virtual void setPanelStatus(const QString& text) = 0;
    virtual QString panelStatus() = 0;
    // Capture state: only "&Cancel"; idle state: "&Copy" and "&Log Off".
    virtual void setPanelCapturing(bool capturing) = 0;

    // The last step of FinishSession: the session's end is done, for what the windows
    // tell the user about it.
    virtual void sessionEnded() { }

    // ---- the note "Starting the client..." while a client that takes its time
    // comes up; its Cancel button calls `cancel`.
    virtual void showClientStarting(std::function<void()> cancel) = 0;
    virtual void hideClientStarting() = 0;

    // ---- what the copying into the client tells the user while it types, and the list
    // to tick the letters that went; by default nothing is shown and none counts as sent.
    virtual CopyProgress& copyProgress() { return noCopyProgress(); }
    virtual SentLetterChoice& sentLetterChoice() { return noSentLetterChoice(); }
};

SessionWindows& sessionWindows();
// Installs the windows layer's implementation or a test's; ownership stays with the caller.
void setSessionWindows(SessionWindows* windows);

} // namespace client
