// The read window: its controls and menus, the read-only keys, the layout, and
// the closing decisions. Stepping through the batch and the reply are in
// FRMMAILSTEP.cpp.
#include "windows/read/FRMMAIL.h"

#include "windows/dialogs/SAVOPEN.h"
#include "windows/frame/Commands.h"
#include "windows/frame/CommonMenus.h"
#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"

#include "archive/Archive.h"
#include "config/Settings.h"
#include "platform/Platform.h"
#include "store/Incoming.h"
#include "store/LetterFiles.h"
#include "store/LetterText.h"
#include "store/Recovery.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocumentFragment>

#include <utility>

namespace windows {

namespace {

    // The menu shortcuts of a bar, so that the text fields leave those keys to the menus.
    QList<QKeySequence> shortcutsOf(const QList<QAction*>& actions)
    {
        // Each action gives its own shortcut, if it has one, and then those of its submenu at
        // whatever depth, so passing the bar's top-level actions gathers the keys of all the menus
        // below them.
        QList<QKeySequence> keys;
        for (QAction* action : actions) {
            if (!action->shortcut().isEmpty())
                keys.append(action->shortcut());
            if (QMenu* menu = action->menu())
                keys += shortcutsOf(menu->actions());
        }
        return keys;
    }

} // namespace

frmMail* readWindow()
{
    // The read window lives in the frame's client area.
    QWidget* frame = frameWindow();
    // findChild searches the whole tree below the frame, so the window is found although it sits
    // inside a sub-window of the MDI area.
    return frame ? frame->findChild<frmMail*>() : nullptr;
}

QString readWindowSender()
{
    const frmMail* window = readWindow();
    return window ? window->shownLetter().From : QString();
}

store::LetterRecord frmMail::shownLetter() const
{
    // The record is read from the controls, not from the store, so it carries what the fields hold
    // now. SaveShownLetter relies on this: it puts the screen name into txtTo first and then
    // passes this record on.
    store::LetterRecord letter;
    letter.Date = txtDate->text();
    letter.To = txtTo->text();
    letter.CC = txtCC->text();
    letter.Subject = txtSubject->text();
    letter.From = txtFrom->text();
    letter.Body = store::letterLineEnds(txtMail->toPlainText());
    return letter;
}

void frmMail::enableNext() { cmdNext->setEnabled(true); }

frmMail::frmMail(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmMail"));
    setWindowTitle(ReadWindowCaption);
    // Closing destroys the window, so readWindow() then finds none and showRecoveredMail() builds
    // a new one. A pointer to the window must not be kept across a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpContext(this, HelpReadWindow);
    onButtonFace(this);
    setAutoFillBackground(true);
    resize(twipsToPixelsX(8730), twipsToPixelsY(4110));
    // The controls come before the menus, because buildMenus connects to the selection signals of
    // the text fields.
    buildControls();
    buildMenus();
}

frmMail::~frmMail() = default;

void frmMail::buildControls()
{
    auto label = [this](const QString& caption, const char* name, QRect r) {
        return addLetterLabel(this, caption, name, r);
    };
    auto field = [this](const char* name, QRect r) {
        auto* f = new QLineEdit(this);
        setUpHeaderField(f, name, r, this);
        f->setReadOnly(true);
        f->setFocusPolicy(Qt::ClickFocus); // not a tab stop
        return f;
    };

    lblSubject = label(QStringLiteral("Subj:"), "lblSubject", twipsRect(120, 120, 615, 200));
    txtSubject = field("txtSubject", twipsRect(600, 120, 6135, 200));
    lblFrom = label(QStringLiteral("From:"), "lblFrom", twipsRect(120, 360, 615, 200));
    txtFrom = field("txtFrom", twipsRect(600, 360, 2055, 195));
    lblDate = label(QStringLiteral("Date:"), "lblDate", twipsRect(2760, 360, 495, 195));
    txtDate = field("txtDate", twipsRect(3240, 360, 3495, 195));
    lblTo = label(QStringLiteral("To:"), "lblTo", twipsRect(120, 600, 615, 200));
    txtTo = field("txtTo", twipsRect(600, 600, 6135, 195));
    lblCC = label(QStringLiteral("cc:"), "lblCC", twipsRect(120, 840, 615, 200));
    txtCC = field("txtCC", twipsRect(600, 840, 6135, 195));
    // Labels lie under their fields where the two overlap.
    for (QLabel* l : { lblSubject, lblFrom, lblDate, lblTo, lblCC })
        l->lower();

    txtMail = new QPlainTextEdit(this);
    txtMail->setObjectName(QStringLiteral("txtMail"));
    txtMail->setGeometry(twipsRect(120, 1150, 8535, 2895));
    txtMail->setFont(letterBodyFont());
    txtMail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMail->setFrameShape(QFrame::NoFrame);
    txtMail->setTabChangesFocus(true);
    // Nothing can change the letter; the cursor still moves and selects for copying.
    txtMail->setReadOnly(true);
    // These flags have to follow setReadOnly, which sets the interaction flags itself and would
    // drop the selection by keyboard.
    txtMail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtMail->installEventFilter(this);

    auto button = [this](const QString& caption, const char* name, QRect r) {
        return addLetterButton(this, caption, name, r);
    };
    cmdPrevious
        = button(QStringLiteral("&Previous"), "cmdPrevious", twipsRect(6840, 100, 905, 300));
    // Both step buttons start disabled. showRecoveredMail turns Next on when the batch has a
    // second letter, and cmdNext_Click turns Previous on with the first step forward.
    cmdPrevious->setEnabled(false);
    cmdNext = button(QStringLiteral("&Next"), "cmdNext", twipsRect(7745, 100, 905, 300));
    cmdNext->setEnabled(false);
    cmdReply = button(QStringLiteral("&Reply"), "cmdReply", twipsRect(6840, 430, 1815, 300));
    cmdSaveArchive = button(
        QStringLiteral("&Save to Archive"), "cmdSaveArchive", twipsRect(6840, 750, 1815, 300));

    PicHideMe = addHidingPanel(this);

    bodyFrame = createBodyFrameLines(this);

    // The body first, then the buttons; the header fields are no tab stops.
    setTabOrder(txtMail, cmdPrevious);
    setTabOrder(cmdPrevious, cmdNext);
    setTabOrder(cmdNext, cmdReply);
    setTabOrder(cmdReply, cmdSaveArchive);

    connect(cmdPrevious, &QPushButton::clicked, this, &frmMail::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmMail::cmdNext_Click);
    connect(cmdReply, &QPushButton::clicked, this, &frmMail::cmdReply_Click);
    connect(cmdSaveArchive, &QPushButton::clicked, this, &frmMail::cmdSaveArchive_Click);
}

void frmMail::buildMenus()
{
    QMenuBar* bar = m_menuBar;
    addLetterFileMenu(bar, this, MenuOwner::ReadWindow);

    // The Edit menu keeps the write window's indexes 1 and 3: no Cut, Paste or quotes.
    mnuEdit = addEditMenu(bar, mnuEditItem, { EditItem::Copy, EditItem::SelectAll },
        [this](EditItem i) { mnuEditItem_Click(i); });
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMail::mnuEdit_Click);

    QMenu* mail = addMailMenu(bar, this);
    mnuMailWrite = mail->findChild<QAction*>(QStringLiteral("mnuMailWrite"));
    // The text of this item doubles as the state of the mark: ToggleDeletionMark compares it with
    // RestoreToNextSessionCaption to choose between restoring and marking. Whoever changes the
    // text changes what the next click does.
    mnuMailDelete = insertMenuItem(mail, mail->findChild<QAction*>(QStringLiteral("mnuMailHyphen")),
        store::DeleteFromNextSessionCaption, "mnuMailDelete", QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(mnuMailDelete, &QAction::triggered, this, &frmMail::ToggleDeletionMark);
    addWindowMenu(bar, this, MenuOwner::ReadWindow);
    addConnectMenu(bar, this);
    addAddressMenu(bar, this);
    addHelpMenu(bar, this, MenuOwner::ReadWindow);
    // Gathered once, after the last menu is in place. An item or shortcut added later would be
    // missing here, and the text fields would not leave its key to the menu.
    m_menuKeys = shortcutsOf(bar->actions());

    // A shortcut of a disabled item does nothing, so Copy follows the selection as
    // well as the opening of the menu.
    for (QLineEdit* f : { txtSubject, txtFrom, txtDate, txtTo, txtCC })
        connect(f, &QLineEdit::selectionChanged, this, &frmMail::mnuEdit_Click);
    connect(txtMail, &QPlainTextEdit::selectionChanged, this, &frmMail::mnuEdit_Click);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The new focus widget is null when the focus leaves the application. In that case, and
        // when the focus goes to another window, the items keep their state.
        if (now && isAncestorOf(now))
            mnuEdit_Click();
    });
}

// ---- Read-only keys ----

bool frmMail::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QWidget*>(watched);
    // While the header fields are being built txtMail is still null, so their events already count
    // as those of a header field.
    const bool header = field && field != txtMail;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The menus' keys (Ctrl+C, Ctrl+A, Ctrl+S, ...) go to the menus, not to the field.
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_menuKeys.contains(QKeySequence(key->keyCombination()))) {
            // An accepted ShortcutOverride would make Qt deliver the key to the field as an
            // ordinary key press. Ignoring the event lets the menu's shortcut fire, and returning
            // true keeps the field from accepting it after all.
            event->ignore();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool shiftInsert = key->key() == Qt::Key_Insert && (mods & Qt::ShiftModifier);
        // A Ctrl+letter gets this far when no enabled shortcut took it. With nothing selected Copy
        // is disabled, so Ctrl+C arrives here as a key press and beeps.
        const bool ctrlLetter
            = (mods & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
        // Arrow, Home and Page keys carry no text and so pass. Tab does carry a character and is
        // exempted by name, so that it can still move the focus.
        const bool character
            = !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
        // Every typed character (Backspace, Enter and Ctrl+letter among them) and
        // Shift+Insert are swallowed with a beep; movement and selection keys pass.
        if (shiftInsert || ctrlLetter || character || key->matches(QKeySequence::Paste)
            || key->matches(QKeySequence::Cut) || key->key() == Qt::Key_Backspace) {
            platform::system().beep();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (header) {
            // The focused header field is highlighted, as in the write window but without the
            // frame.
            QFont font = field->font();
            font.setBold(event->type() == QEvent::FocusIn);
            field->setFont(font);
        }
        break;
    default:
        break;
    }
    return MdiChild::eventFilter(watched, event);
}

QWidget* frmMail::activeTextField() const
{
    // focusWidget() is the focus child of this window, not of the application, so it still names
    // the field while another window is active. With the focus on a button the loop finds no match
    // and the result is nullptr.
    QWidget* focus = focusWidget();
    for (QWidget* f :
        std::initializer_list<QWidget*> { txtSubject, txtFrom, txtDate, txtTo, txtCC, txtMail }) {
        if (focus == f)
            return f;
    }
    return nullptr;
}

bool frmMail::isMinimisedWindow() const
{
    // Inside the MDI area it is the sub-window that is minimised, not this widget, so its state is
    // asked first. The widget's own state counts only when it has no sub-window.
    if (QMdiSubWindow* sub = subWindow())
        return sub->isMinimized();
    return isMinimized();
}

// ---- Edit menu ----

void frmMail::mnuEdit_Click()
{
    QWidget* field = activeTextField();
    // A minimised window or a focus outside the text fields leaves nothing to copy or select, so
    // both items go off. Otherwise Copy needs a selection and Select All needs some text: an empty
    // cc: field has both disabled.
    if (isMinimisedWindow() || !field) {
        mnuEditItem[EditItem::Copy]->setEnabled(false);
        mnuEditItem[EditItem::SelectAll]->setEnabled(false);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        mnuEditItem[EditItem::Copy]->setEnabled(line->hasSelectedText());
        mnuEditItem[EditItem::SelectAll]->setEnabled(!line->text().isEmpty());
    } else {
        mnuEditItem[EditItem::Copy]->setEnabled(txtMail->textCursor().hasSelection());
        mnuEditItem[EditItem::SelectAll]->setEnabled(!txtMail->document()->isEmpty());
    }
}

void frmMail::mnuEditItem_Click(EditItem item)
{
    QWidget* field = activeTextField();
    if (!field)
        return;
    if (item == EditItem::Copy) {
        auto* line = qobject_cast<QLineEdit*>(field);
        // The body's selection goes through a document fragment because
        // QTextCursor::selectedText() would return paragraph separators (U+2029) in place of line
        // feeds.
        const QString selected
            = line ? line->selectedText() : txtMail->textCursor().selection().toPlainText();
        // Leaving before the clipboard is cleared keeps its old contents when nothing is selected.
        if (selected.isEmpty())
            return;
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(selected);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    else
        txtMail->selectAll();
}

// ---- Layout ----

void frmMail::resizeEvent(QResizeEvent* event)
{
    MdiChild::resizeEvent(event);
    Form_Resize();
    repeatLayoutOnceShown([this] { Form_Resize(); });
}

void frmMail::Form_Resize()
{
    // The blank panel covers the whole window while the controls move, so the steps in between are
    // not seen.
    PicHideMe->setGeometry(rect());
    if (!PicHideMe->isVisible()) {
        PicHideMe->show();
        PicHideMe->raise();
    }
    // A window that is not visible is not laid out, and m_laidOutSize keeps the size of the last
    // real pass. That is how layoutIsCurrent() can tell that a layout is still due.
    if (isVisible()) {
        LayoutReadWindow(this);
        PlaceBorderLines(this);
        m_laidOutSize = size();
    }
    // Hidden also when the layout was skipped, or the panel would go on covering the letter.
    PicHideMe->hide();
}

bool frmMail::layoutIsCurrent() const { return m_laidOutSize == size(); }

void frmMail::subWindowActivated()
{
    // A maximised window resized while it was not active was laid out for its old size.
    QMdiSubWindow* sub = subWindow();
    if (sub && sub->isMaximized() && !layoutIsCurrent())
        Form_Resize();
}

void LayoutReadWindow(frmMail* window)
{
    // Errors of the layout are none here: every step works on the controls' geometry.
    const int mx = 5;
    const int my = 5;
    const int m = mx;
    PlaceBodyFrame(window, window->txtMail, window->bodyFrame, mx, my);

    QPushButton* previous = window->cmdPrevious;
    QPushButton* next = window->cmdNext;
    QPushButton* reply = window->cmdReply;
    QPushButton* archive = window->cmdSaveArchive;
    // The right edge of the column stays 4 * 5 = 20 pixels from the window's edge. With a window
    // 600 wide, Reply 120 and Previous 60, the column starts at 460; Next starts at 460 + 60 + 5 =
    // 525 and is 120 - 60 - 5 = 55 wide, so it ends at 580, just as Reply does.
    const int column = window->width() - reply->width() - 4 * m;
    previous->move(column, previous->y());
    next->setGeometry(column + previous->width() + m, next->y(),
        qMax(0, reply->width() - previous->width() - m), next->height());
    reply->move(column, reply->y());
    archive->move(column, archive->y());
    for (QPushButton* b : { previous, next, reply, archive })
        b->raise();

    // Uses the archive button's new place, so the buttons must be moved first. With the column at
    // 460 and the subject field at 40 the width is 460 - 40 - 20 = 400. In a very narrow window
    // the difference turns negative, and qMax holds it at 0.
    const int fieldWidth = qMax(0, archive->x() - window->txtSubject->x() - 4 * m);
    window->txtSubject->resize(fieldWidth, window->txtSubject->height());
    window->txtDate->resize(
        qMax(0, previous->x() - window->txtDate->x() - 4 * m), window->txtDate->height());
    window->txtTo->resize(fieldWidth, window->txtTo->height());
    window->txtCC->resize(fieldWidth, window->txtCC->height());

    // The layout only ever enables these two. Disabling them is left to StepThroughMail,
    // cmdSaveArchive_Click and showRecoveredMail, so an archived letter keeps the state they set.
    if (!store::isIncomingArchived(store::Batch.CurrentIncoming)) {
        archive->setEnabled(true);
        window->mnuFileSaveArchive->setEnabled(true);
    }
}

// ---- File menu and closing ----

void frmMail::cmdSaveArchive_Click()
{
    archive::ArchiveCurrentIncoming();
    // The button and the menu item are two ways to the same command and have to change together.
    // They stay off through later layouts only if isIncomingArchived() reports the letter as
    // archived.
    cmdSaveArchive->setEnabled(false);
    mnuFileSaveArchive->setEnabled(false);
}

void frmMail::mnuFileSaveAs_Click()
{
    // The letter in the letter-file layout of the read window: no attachment line.
    const store::LetterRecord letter = shownLetter();
    const FileDialogResult result = showFileDialog(
        { FileDialogSaveCaption, PatternTextFiles, [letter](platform::File& file) -> int {
             return file.write(store::letterFileBytes(letter, store::LetterLayout::ReadWindow));
         } });
    // A cancelled dialog leaves the caption alone. Otherwise it names the file until a step to
    // another letter or the deletion mark sets it anew.
    if (!result.cancelled)
        setWindowTitle(result.fileName);
}

namespace {

    bool finishedWithIncomingMail()
    {
        // The default is the second button, No, so pressing Enter without reading keeps the window
        // and its batch.
        return platform::message(QStringLiteral("Are you finished with the incoming mail?"),
                   config::MsgTitle, platform::Icon::Question, platform::Buttons::YesNo,
                   platform::DefaultButton::Second)
            == platform::Answer::Yes;
    }

} // namespace

void frmMail::mnuFileClose_Click()
{
    // A quit that another window cancelled may have left its choice here. Without the reset,
    // closeEvent would carry out that old choice on top of this close.
    m_atClose = AtClose::Nothing;
    if (!finishedWithIncomingMail())
        return;
    // The question has been answered at this point, so the batch is dropped and closeDecided()
    // closes the window without asking a second time.
    store::forgetIncomingBatch();
    closeDecided();
}

bool frmMail::closingDecision(CloseReason reason)
{
    m_atClose = AtClose::Nothing;
    // No question in this case. m_atClose stays at Nothing, so closeEvent neither saves the
    // letters nor empties the flags.
    if (store::AllMarkedForDeletion())
        return true;
    // Closing just this window is settled by its own answer, so the batch is forgotten at once.
    // The quit below only records the choice for closeEvent.
    if (reason == CloseReason::Window) {
        if (!finishedWithIncomingMail())
            return false;
        store::forgetIncomingBatch();
        return true;
    }
    const platform::Answer answer
        = platform::message(QStringLiteral("Save this incoming mail for next session?"),
            config::MsgTitle, platform::Icon::Question, platform::Buttons::YesNoCancel);
    if (answer == platform::Answer::Cancel)
        return false;
    m_atClose
        = answer == platform::Answer::Yes ? AtClose::KeepForNextSession : AtClose::ForgetFlags;
    return true;
}

void frmMail::closeEvent(QCloseEvent* event)
{
    // The base class goes first because it can refuse the close. The recorded choice is acted on
    // only when the event is still accepted afterwards.
    MdiChild::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Taking the choice and resetting it in one step means that a second close event finds Nothing
    // and does not repeat the work.
    const AtClose atClose = std::exchange(m_atClose, AtClose::Nothing);
    // Yes saves the letters and then empties the flags, No only empties them. Saving has to come
    // first, while the flags of the batch still exist.
    if (atClose == AtClose::KeepForNextSession)
        store::SaveIncomingForNextSession();
    if (atClose != AtClose::Nothing)
        store::emptyIncomingFlags();
}

// The store:: qualification is essential in these two: without it each function would call itself.
void RecoverMail() { store::RecoverMail(); }
void OldInMail() { store::OldInMail(); }

void closeReadWindow()
{
    if (frmMail* window = readWindow())
        window->closeDecided();
}

void showRecoveredMail()
{
    // IncomingProcessed is the number of the last letter, counted from 0. Below 0 there is nothing
    // to show, and 0 is a batch of one letter, which is why Next needs a value above 0 further
    // down.
    if (store::Batch.IncomingProcessed < 0)
        return;
    frmMail* window = readWindow();
    if (!window) {
        window = new frmMail;
        QMdiSubWindow* sub = addChildWindow(window);
        // The window is the context object of the connection, so the connection ends with it and
        // the lambda cannot run on a destroyed window.
        QObject::connect(
            sub->mdiArea(), &QMdiArea::subWindowActivated, window, [window](QMdiSubWindow* active) {
                if (active == window->subWindow())
                    window->subWindowActivated();
            });
        // Fills the window before it is first shown. Only a new window goes through Form_Load and
        // its first-run step; one that is already open just steps back to letter 0.
        window->Form_Load();
        // The design's place in the frame and its client area of 8730 x 4110 twips;
        // the sub-window's frame is known once it is shown.
        sub->show();
        const QSize frameSize = sub->size() - window->size();
        sub->resize(QSize(twipsToPixelsX(8730), twipsToPixelsY(4110)) + frameSize);
        sub->move(twipsToPixelsX(255), twipsToPixelsY(3105));
    } else {
        window->stepTo(0);
    }
    // The opener enables Next for a batch of more than one letter.
    window->cmdNext->setEnabled(store::Batch.IncomingProcessed > 0);
    // StepThroughMail leaves these controls untouched when the user gives up at a disk prompt, so
    // the archived state of letter 0 is applied here too.
    if (store::isIncomingArchived(0)) {
        window->cmdSaveArchive->setEnabled(false);
        window->mnuFileSaveArchive->setEnabled(false);
    }
    if (QMdiSubWindow* sub = window->subWindow()) {
        sub->showNormal();
        sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        window->showNormal();
    }
    // Called directly because a window that was already open at this size gets no resize event.
    window->Form_Resize();
    // The body is first in the tab order; the header fields are no tab stops.
    window->txtMail->setFocus(Qt::OtherFocusReason);
}

} // namespace windows
