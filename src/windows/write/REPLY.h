#pragma once

#include "windows/dialogs/SAVOPEN.h"
#include "windows/frame/CommonMenus.h"
#include "windows/frame/MdiChild.h"
#include "windows/kit/BodyFrame.h"
#include "windows/kit/WindowsState.h"

#include "store/Queue.h"
#include "store/QueueTarget.h"

#include <QString>
#include <QVector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The write windows, in which outgoing letters are composed before they are queued, and the
// list of those that are open.
namespace windows {

class DraftKeeper;
class LimitedLineEdit;
class LimitedTextEdit;
class frmReply;

// Why the Outbox lists a letter that is not queued: held back at a log-on ("No, &Save for
// Later"), or kept from a session's end in a new window. Queuing the letter ends either.
enum class OutboxMark { None, HeldBack, Kept };

// The help topic of the write window.
inline constexpr int HelpWriteWindow = 90;

// Captions the program switches between.
inline const QString WriteWindowCaption = QStringLiteral("Postlyne! Letter");
inline const QString AttachCaption = QStringLiteral("&Attach File"); // the design's caption
inline const QString AttachAgainCaption = QStringLiteral("A&ttach File"); // after a detach
inline const QString DetachCaption = QStringLiteral("De&tach File");

// A new empty write window in a new last slot, shown in the frame: Date and From
// filled, Dirty set, ArchiveWhenSent from the settings. (Declared in Commands.h too.)
frmReply* NewWriteWindow();
// The same window started as an icon, as the queue restore opens its letters: it is not
// activated, and it is laid out only when it is first restored. `caption` is its title.
frmReply* newMinimisedWriteWindow(const QString& caption);

// The window of a slot, or nullptr.
frmReply* writeWindowAt(int index);

// Lays the header fields, the buttons and the body out by the window's size.
void LayoutWriteWindow(frmReply* window);
// The attach button: attach a file chosen in the file dialog, or take it back.
void ToggleAttachment(frmReply* window);
// The file dialog for the attachment ("Attach File", all files).
FileDialogResult ChooseAttachment();
// "Save &As...": the file dialog in its save mode writes the letter of `window` in
// the letter-file layout.
FileDialogResult SaveMailAs(frmReply* window);

// The mark pairs of "Paste &Quote" items 0 to 4.
struct QuoteMarks {
    QString opening;
    QString closing;
};
QuoteMarks pasteQuoteMarks(int item);

// The text a body field shows for the Body of a letter read back from a queue
// file: the CR LF that writing put after the text is taken off again, so that a
// letter does not grow by an empty line each time it is queued and restored.
QString queuedBodyText(const QString& letterBody);

// The caption a change of To or Subject gives.
QString writeCaption(const QString& to, const QString& subject);

// The window in which one outgoing letter is composed.
class frmReply : public MdiChild, public store::QueueTarget {
    Q_OBJECT
public:
    explicit frmReply(QWidget* parent = nullptr);
    ~frmReply() override;

    int helpContext() const override { return HelpWriteWindow; }
    // The closing decision of Settling (CloseWriteWindowQuery); false keeps it open.
    bool closingDecision(CloseReason reason) override;

    // The slot index as decimal text.
    QString Tag;
    int index() const { return Tag.toInt(); }

    // ---- store::QueueTarget ----
    QString to() const override;
    QString cc() const override;
    void setTo(const QString& text) override;
    void setCC(const QString& text) override;
    QString subject() const override;
    QString date() const override;
    QString body() const override;
    int writeInfoIndex() const override { return index(); }
    void focusSubject() override;
    void focusTo() override;
    void minimise() override;

    // Normal state again after a minimise (DirtyMail shows the letter it asks about).
    void restoreNormal();
    bool isMinimisedWindow() const;

    // Puts the attachment path into the label and the button caption, or takes
    // them back for an empty path; the layout of CC follows.
    void showAttachment(const QString& path);

    // The controls, in the order of the design.
    QLabel* lblSubj;
    LimitedLineEdit* txtSubject;
    QLabel* lblFrom;
    LimitedLineEdit* txtFrom;
    QLabel* lblDate;
    LimitedLineEdit* txtDate;
    QLabel* lblTo;
    LimitedLineEdit* txtTo;
    QLabel* lblCC;
    LimitedLineEdit* txtCC;
    LimitedTextEdit* txtMail;
    QPushButton* cmdAddtoQueue;
    QPushButton* cmdSaveArchive;
    QPushButton* cmdAttachFile;
    QLabel* lblAttachFile;
    QWidget* PicHideMe;
    BodyFrameLines bodyFrame;
    FocusFrameLines focusFrame;

    // The menus.
    QAction* mnuFileNew;
    QAction* mnuFileOpen;
    QAction* mnuFileSaveArchive;
    QAction* mnuFileSaveAs;
    QAction* mnuFileClose;
    QAction* mnuFileExit;
    QMenu* mnuEdit;
    EditMenuItems mnuEditItem;
    QMenu* mnuEditPQMenu;
    QAction* mnuEditPQ;
    QAction* mnuEditPQItem[5];
    QAction* mnuEditAddTime;
    QAction* mnuEditTab;
    QAction* mnuEditHyphen2;
    QAction* mnuEditAddSigItem[5];
    QAction* mnuMailWrite;
    QAction* mnuAddressUse;

    // The letter's recovery file while it has changes that are not queued.
    DraftKeeper* draftKeeper() const { return m_draftKeeper; }
    OutboxMark outboxMark() const { return m_outboxMark; }
    void setOutboxMark(OutboxMark mark);
    // After the letter was queued, taken back to its queued version or taken off the
    // queue: the recovery file and the Outbox follow.
    void queueStateChanged();
    // AddQueue for this window, with its recovery file and the Outbox following.
    store::QueueOutcome queueLetter();

    // The attachment label's whole path (the label may show it shortened).
    QString attachmentLabel() const { return m_attachmentPath; }

    // ---- handlers ----
    void Form_Load();
    void cmdAddtoQueue_Click();
    void cmdSaveArchive_Click();
    void cmdAttachFile_Click();
    void mnuEdit_Click(); // the Edit menu opens: enabled states
    void mnuEditItem_Click(EditItem item);
    void mnuEditPQItem_Click(int item);
    void mnuEditAddTime_Click();
    void mnuEditTab_Click();
    void mnuEditAddSigItem_Click(int item);
    void mnuFileSaveAs_Click();
    void mnuFileClose_Click();
    void mnuAddressUse_Click();
    // The resize steps (also run on activation when a maximised window was resized unseen).
    void Form_Resize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend void LayoutWriteWindow(frmReply* window);
    friend void ToggleAttachment(frmReply* window);

    void buildControls();
    void buildMenus();
    void headerField_Change(QWidget* field);
    void body_FocusChanged(bool hasFocus);
    // The text field that has the focus in this window, or nullptr for a button.
    QWidget* activeTextField() const;
    // Replaces the active field's selection as typing would (the field's limit holds).
    void replaceSelection(QWidget* field, const QString& text);
    void placeAttachmentLabel();
    void removeFromArrays();
    // Any change of the letter: saved for recovery soon, and shown in the Outbox.
    void letterEdited();

    QString m_attachmentPath;
    DraftKeeper* m_draftKeeper;
    OutboxMark m_outboxMark = OutboxMark::None;
    bool m_removed = false;
    bool m_loading = true;
};

} // namespace windows
