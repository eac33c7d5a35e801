#pragma once

#include <QList>

#include <functional>

class QAction;
class QMdiSubWindow;
class QObject;
class QRect;
class QString;
class QWidget;

namespace config {
enum class SetupAnswer;
struct SetupDialogs;
}
namespace store {
class AddressFields;
}
namespace windows {
class MdiChild;
class frmReply;
struct FileDialogRequest;
struct FileDialogResult;
}

// Commands that one window unit offers the others (the frame's menus, the
// start-up, the child windows' shared menus). Each is defined in the unit
// named beside it.
namespace windows {

// ---- The frame's services to the windows in it (MDIWAOLM) ----

// Puts `child` into the frame's client area, creating the frame on first use; the
// sub-window closes and deletes itself together with the child.
QMdiSubWindow* addChildWindow(MdiChild* child);
// Makes `child`, which is in the client area, its active window.
void activateChildWindow(MdiChild* child);
// The child windows in the client area in the order they were opened; none before the
// frame exists.
QList<MdiChild*> childWindows();
// The visible part of the client area, in its own coordinates: the room child windows have.
QRect childWindowRoom();
// The frame, as the parent of dialogs; null before it exists.
QWidget* frameWindow();
void showFrameWindow();
void hideFrameWindow();
// The frame's load at the start (MDIForm_Load); `unloadNameDialog` runs once it shows.
void loadFrameWindow(const std::function<void()>& unloadNameDialog);
// "Untitled - N": the number of a new plain-text window, never given twice in a run.
int takeUntitledNumber();
// The file dialog (SAVOPEN) for `request`, starting where the run's last open or save
// left off.
FileDialogResult showFileDialog(const FileDialogRequest& request);

// ---- Commands of the window units ----

// Where a new write window goes: at its design size where the frame's area puts it, or,
// for a reply, across the lower four sevenths of the area, below the read window.
enum class WritePlacement { DesignSize, BelowReadWindow };
// A new empty write window (Date and From filled, Dirty set, ArchiveWhenSent from the
// settings), active; returned for callers that fill it further (reply composition, the
// letters kept from a session).
frmReply* NewWriteWindow(WritePlacement placement = WritePlacement::DesignSize); // REPLY
// A reply: a new write window below the read window with the subject and recipients given,
// captioned as every write window is, the letter text focused.
void NewReplyWindow(const QString& subject, const QString& to, const QString& cc); // REPLY
void NewUntitledTextWindow(); // FRMOLDMA
void OpenTextFile(); // FRMOLDMA
void AolLogon(); // FRMONLIN
void showOutbox(); // Outbox: "&Outbox..." of the Mail menu

// Address Books menu of any window: sets the items' enabled states when it opens.
struct AddressMenuItems {
    QAction* create = nullptr; // mnuAddressCreate
    QAction* edit = nullptr; // mnuAddressEdit
    QAction* use = nullptr; // mnuAddressUse, write windows only
};
void SetMenu(const AddressMenuItems& items); // ADDRESSE
void NewAddressList(); // ADDRESSE
void EditAddressList(); // ADDRESSE
// "&Use an Address List..." of a write window: the picked addresses go to its fields.
// The picked addresses go to `fields`, unless `window` has gone by then.
void UseAddressList(store::AddressFields* fields, QObject* window); // ADDRESSE
// The sender field of the read window, for "Add &Sender"; empty when it is not open.
QString readWindowSender(); // FRMMAIL

// FRMSETUP: "Setup &Postlyne!" of the frame's File menu; Cancelled when the user cancelled it.
config::SetupAnswer showSetupDialog();
// The setup dialogs as the log-in and the main window's load (VerifyIniInfo) open them.
config::SetupDialogs setupDialogs(); // FRMSETUP
void showAboutBox(); // ABOUTBOX

// Start-up recovery, called by the main window's load in this order.
void OldMail(); // queue files of an earlier run back as minimised write windows
void RecoverMail(); // incoming files of an interrupted session
void OldInMail(); // letters kept for the next session
void showRecoveredMail(); // the read window on the first letter when IncomingUpper >= 0
void restoreLeftoverDrafts(); // WriteDrafts: letters being written when the program stopped

// Restores at once the queue files still waiting. Whatever works on every queued letter's
// window calls it first: a new letter comes after theirs, the log-on copies them
// all, the Window menu lists them and the frame's closing asks about them.
void finishQueueRestore(); // OldMail
// Tells the Outbox that the queue or a letter's state changed.
void outboxChanged(); // OutboxModel

} // namespace windows
