#pragma once

class QAction;
class QMdiSubWindow;
class QRect;
class QString;
class QWidget;

namespace config {
enum class SetupAnswer;
struct SetupDialogs;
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
// The visible part of the client area, in its own coordinates: the room child windows have.
QRect childWindowRoom();
// The frame, as the parent of dialogs; null before it exists.
QWidget* frameWindow();
void showFrameWindow();
void hideFrameWindow();
// "Untitled - N": the number of a new plain-text window, never given twice in a run.
int takeUntitledNumber();
// The file dialog (SAVOPEN) for `request`, starting where the run's last open or save
// left off.
FileDialogResult showFileDialog(const FileDialogRequest& request);

// ---- Commands of the window units ----

// A new empty write window (Date and From filled), active; returned for callers
// that fill it further (reply composition, the queue restore).
frmReply* NewWriteWindow(); // REPLY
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
void UseAddressList(frmReply* writeWindow); // ADDRESSE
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

} // namespace windows
