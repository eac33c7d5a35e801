#pragma once

#include "windows/dialogs/SAVOPEN.h"
#include "windows/frame/Commands.h"
#include "windows/frame/CommonMenus.h"
#include "windows/frame/MdiChild.h"
#include "windows/kit/BodyFrame.h"

#include "store/Queue.h"
#include "store/QueueTarget.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The write windows, in which outgoing letters are composed before they are queued, and the
// list of those that are open. Each window holds its letter's queue state.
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

// The same window as NewWriteWindow (Commands.h) started as an icon, as the queue restore
// opens its letters: it is not activated, and it is laid out only when it is first
// restored. `caption` is its title.
frmReply* newMinimisedWriteWindow(const QString& caption);

// The open write windows in the order they were opened, as the frame's area holds them.
QList<frmReply*> writeWindows();
// The queue files of the open write windows, in the same order (the unqueued left out).
QStringList writeWindowQueueFiles();

// Lays the header fields, the buttons and the body out by the window's size.
void LayoutWriteWindow(frmReply* window);
// The attach button: attach a file chosen in the file dialog, or take it back.
void ToggleAttachment(frmReply* window);
// The file dialog for the attachment ("Attach File", all files).
FileDialogResult ChooseAttachment();
// "Save &As...": the file dialog in its save mode writes the letter of `window` in
// the letter-file layout.
FileDialogResult SaveMailAs(frmReply* window);

// The items of "Paste &Quote", in the menu's order.
enum class QuoteStyle { DotsInQuotes, Angles, ReversedAngles, Quotes, Dots };
inline constexpr QuoteStyle QuoteStyles[] = { QuoteStyle::DotsInQuotes, QuoteStyle::Angles,
    QuoteStyle::ReversedAngles, QuoteStyle::Quotes, QuoteStyle::Dots };
// The marks each of them puts around the clipboard's text.
struct QuoteMarks {
    QString opening;
    QString closing;
};
QuoteMarks pasteQuoteMarks(QuoteStyle style);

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
    explicit frmReply(
        WritePlacement placement = WritePlacement::DesignSize, QWidget* parent = nullptr);
    ~frmReply() override;

    int helpContext() const override { return HelpWriteWindow; }
    // The closing decision of Settling (CloseWriteWindowQuery); false keeps it open.
    bool closingDecision(CloseReason reason) override;
    bool holdsUnsentLetter() const override { return isOpen(); }

    // Tells this window from every other one opened in this run, also after it closed.
    quint64 serialNumber() const { return m_serialNumber; }
    // False once the window has closed (it may not be deleted yet).
    bool isOpen() const { return !m_closed; }

    // ---- store::QueueTarget ----
    QString to() const override;
    QString cc() const override;
    void setTo(const QString& text) override;
    void setCC(const QString& text) override;
    QString subject() const override;
    QString date() const override;
    QString body() const override;
    store::WriteInfoRecord& writeInfo() override { return m_writeInfo; }
    const store::WriteInfoRecord& writeInfo() const override { return m_writeInfo; }
    QStringList queueFilesInUse() const override { return writeWindowQueueFiles(); }
    void focusSubject() override;
    void focusTo() override;
    void minimise() override;

    // The other fields, as typing into them would change them.
    QString from() const;
    void setSubject(const QString& text);
    void setDate(const QString& text);
    void setFrom(const QString& text);
    // The letter text as the body field shows it ('\n' line breaks).
    void setBodyText(const QString& text);
    // A reply's start: its subject and recipients, each shown from its start, and the
    // focus in the letter text.
    void startReply(const QString& subject, const QString& to, const QString& cc);
    // The letter of a queue file, restored into a window just opened for it: its fields
    // and attachment, without counting as the user's changes, queued as `queueFile`.
    void showQueuedLetter(const store::LetterRecord& letter, const QString& queueFile);

    // Normal state again after a minimise (DirtyMail shows the letter it asks about).
    void restoreNormal();
    bool isMinimisedWindow() const;

    // The attachment: its path in AttachedFile, the label and the button caption, or
    // none for an empty path; the layout of CC follows.
    void showAttachment(const QString& path);
    // A letter kept from a session that had an attachment: as showAttachment, and where
    // its path was not known the button still says that it had one.
    void showKeptAttachment(const QString& path);
    // Marks the letter for the outgoing archive, or takes the mark back; "Save to
    // Archive" is offered only while it is not marked.
    void setArchiveWhenSent(bool archive);

    // The letter's recovery file while it has changes that are not queued.
    DraftKeeper* draftKeeper() const { return m_draftKeeper; }
    OutboxMark outboxMark() const { return m_outboxMark; }
    void setOutboxMark(OutboxMark mark);
    // After the letter was queued, taken back to its queued version or taken off the
    // queue: the recovery file and the Outbox follow.
    void queueStateChanged();
    // AddQueue for this window, with its recovery file and the Outbox following.
    store::QueueOutcome queueLetter();

    // ---- handlers ----
    void Form_Load();
    void cmdAddtoQueue_Click();
    void cmdSaveArchive_Click();
    void cmdAttachFile_Click();
    void mnuEdit_Click(); // the Edit menu opens: enabled states
    void mnuEditItem_Click(EditItem item);
    void mnuEditPQItem_Click(QuoteStyle style);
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
    // The window has closed or is going: it leaves the list of write windows.
    void leaveList();
    // Any change of the letter: saved for recovery soon, and shown in the Outbox.
    void letterEdited();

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

    // The letter's queue state: Dirty, QueueFile, ArchiveWhenSent and AttachedFile.
    store::WriteInfoRecord m_writeInfo;
    const quint64 m_serialNumber;
    // A reply places itself below the read window; its first layout leaves the focus
    // in the letter text, where the reply put it.
    bool m_replyPlacement;
    DraftKeeper* m_draftKeeper;
    OutboxMark m_outboxMark = OutboxMark::None;
    bool m_closed = false;
    bool m_loading = true;
};

} // namespace windows
