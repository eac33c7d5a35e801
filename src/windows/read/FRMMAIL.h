#pragma once

#include "windows/frame/CommonMenus.h"
#include "windows/frame/MdiChild.h"
#include "windows/kit/BodyFrame.h"

#include "store/MailState.h"

#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The read window, in which the user reads, replies to, archives and marks the incoming
// letters of a batch; and the routines of the other units that open, close or lay it out.
namespace windows {

class frmMail;

// The help topic of the read window.
inline constexpr int HelpReadWindow = 80;
inline const QString ReadWindowCaption = QStringLiteral("Your Mail");

// The read window while it is open, else nullptr. It exists at most once.
frmMail* readWindow();

// Opens the read window on letter 0 of the batch (or reloads it there when it is
// open): Next enabled when the batch holds more than one letter, Save to Archive
// disabled when the first letter is archived, normal state. Declared in Commands.h.
void showRecoveredMail();

// A close the program orders itself ("Are you through with this batch of mail?"
// answered Yes before a log-on): no question, the batch as the caller left it.
void closeReadWindow();

// The reply to the shown letter: the read window moves into the upper three
// sevenths of the frame and a write window opens below with the worked-out
// recipients and the subject.
void ReplyToMail();

// The button column, the header fields' widths and Save to Archive's state by the
// window's size (margins of 5 pixels).
void LayoutReadWindow(frmMail* window);

// The window in which the incoming letters of the batch are read one at a time.
class frmMail : public MdiChild {
    Q_OBJECT
public:
    explicit frmMail(QWidget* parent = nullptr);
    ~frmMail() override;

    int helpContext() const override { return HelpReadWindow; }
    // The two closing paths: from the window's control menu, and with the program.
    bool closingDecision(CloseReason reason) override;

    // ---- handlers and the routines of incoming mail that work on this window ----
    void Form_Load();
    void Form_Resize();
    // Loads letter CurrentIncoming; false when the user gave up at a disk prompt
    // and the window still shows what it showed before.
    bool StepThroughMail();
    void SetDocumentState();
    void ToggleDeletionMark(); // mnuMailDelete_Click
    void SaveShownLetter();
    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdReply_Click();
    void cmdSaveArchive_Click(); // also mnuFileSaveArchive
    void mnuEdit_Click(); // the Edit menu opens: enabled states
    void mnuEditItem_Click(EditItem item);
    void mnuFileSaveAs_Click();
    void mnuFileClose_Click();

    // True while the last layout matches the window's size.
    bool layoutIsCurrent() const;
    // Shows letter `number` as the window's loading does: Previous and Next disabled.
    void stepTo(int number);
    // The frame activated this window.
    void subWindowActivated();

    // The window's letter as a letter record (Body with CR LF line ends).
    store::LetterRecord shownLetter() const;
    // The Edit menu's item; null for the items the read window has not.
    QAction* editItem(EditItem item) const { return mnuEditItem[item]; }
    // A letter captured after the last one of the batch can be stepped to.
    void enableNext();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Carries out what the quit's decision chose, once the window really closes.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend void LayoutReadWindow(frmMail* window);
    friend void showRecoveredMail();
    template <typename LetterWindow>
    friend void addLetterFileMenu(QMenuBar* bar, LetterWindow* window, MenuOwner owner);

    // The controls, in the order of the design; null until built, for the event filter
    // sees the first fields' events while the others are still being made.
    QLabel* lblSubject = nullptr;
    QLineEdit* txtSubject = nullptr;
    QLabel* lblFrom = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* txtDate = nullptr;
    QLabel* lblTo = nullptr;
    QLineEdit* txtTo = nullptr;
    QLabel* lblCC = nullptr;
    QLineEdit* txtCC = nullptr;
    QPlainTextEdit* txtMail = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdReply = nullptr;
    QPushButton* cmdSaveArchive = nullptr;
    QWidget* PicHideMe = nullptr;
    BodyFrameLines bodyFrame;

    // The menus.
    QAction* mnuFileNew;
    QAction* mnuFileOpen;
    QAction* mnuFileSaveArchive;
    QAction* mnuFileSaveAs;
    QAction* mnuFileClose;
    QAction* mnuFileExit;
    QMenu* mnuEdit;
    EditMenuItems mnuEditItem; // "&Copy" and "Select &All"; Cut and Paste stay null
    QAction* mnuMailWrite;
    QAction* mnuMailDelete;

    // The shortcuts of the window's menus, which the text fields leave to the menus.
    QList<QKeySequence> m_menuKeys;

    // Shows letter CurrentIncoming after a step from letter `shown`.
    void showSteppedLetter(int shown);

    void buildControls();
    void buildMenus();
    // The text field that has the focus in this window, or nullptr.
    QWidget* activeTextField() const;
    bool isMinimisedWindow() const;

    QSize m_laidOutSize;
    // The answer to "Save this incoming mail for next session?". The files are
    // renamed only when the window closes: another window may still cancel the
    // quit, and the read window must then go on finding its letters.
    enum class AtClose { Nothing, KeepForNextSession, ForgetFlags };
    AtClose m_atClose = AtClose::Nothing;
};

} // namespace windows
