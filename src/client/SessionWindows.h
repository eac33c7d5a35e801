#pragma once

#include "CopyProgress.h"
#include "SentLetters.h"

#include "platform/WindowSystem.h"
#include "store/MailState.h"
#include "store/Queue.h"

#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

// What the on-line session needs of Postlyne's own windows: the write windows it
// settles, copies and closes, the main window it hides, the read window it shows
// and the on-line panel. The windows layer installs the real one; the client's
// tests install a recording stand-in, so that the session's steps can be followed
// without a single widget.
namespace client {

// One write window as the session knows it. A handle names one window for as long as it
// is open; a closed window's handle names none, and is never given to another.
enum class LetterHandle : quint64 {};

// An open write window and its queue state as it was when it was listed.
struct OpenLetter {
    LetterHandle handle {};
    store::WriteInfoRecord queue;
};

class SessionWindows {
public:
    virtual ~SessionWindows() = default;

    // ---- write windows
    // The open write windows in their order, each with its queue state.
    virtual QVector<OpenLetter> writeWindows() = 0;
    // Settles the letter of `window` with the user (DirtyMail).
    virtual store::QueueOutcome dirtyMail(LetterHandle window) = 0;
    // The queue file of `window` has gone: the letter, still in its window, is no
    // longer queued (QueueFile empty, Dirty set).
    virtual void letterUnqueued(LetterHandle window) = 0;
    // The fields of `window` as the window holds them: Subject, Date, To, CC, From,
    // Body, and in AttachedFile the attachment's path.
    virtual store::LetterRecord writeWindowLetter(LetterHandle window) = 0;
    // Closes `window` without asking.
    virtual void closeWriteWindow(LetterHandle window) = 0;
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

// A session with no window of Postlyne's to show, as in a tool that only drives the
// client: no write windows, a panel that is always open and keeps only its status.
// Used until the windows layer installs its own.
class WindowlessSession : public SessionWindows {
public:
    QVector<OpenLetter> writeWindows() override;
    store::QueueOutcome dirtyMail(LetterHandle) override;
    void letterUnqueued(LetterHandle) override;
    store::LetterRecord writeWindowLetter(LetterHandle) override;
    void closeWriteWindow(LetterHandle) override;
    void openKeptLetter(const store::LetterRecord&) override;
    void showMainWindow() override;
    void hideMainWindow() override;
    void closeReadWindow() override;
    void enableReadWindowNext() override;
    void showReadWindow() override;
    void showPanel() override;
    void closePanel() override;
    bool panelIsOpen() override;
    bool panelIsMinimised() override;
    QSize panelSizeTwips() override;
    void movePanelTwips(int, int) override;
    bool panelRect(platform::WindowRect&) override;
    void setPanelStatus(const QString& text) override;
    QString panelStatus() override;
    void setPanelCapturing(bool) override;
    void showClientStarting(std::function<void()>) override;
    void hideClientStarting() override;

private:
    QString m_status;
};

SessionWindows& sessionWindows();
// Installs the windows layer's implementation or a test's; ownership stays with the caller.
void setSessionWindows(SessionWindows* windows);

} // namespace client
