#include "windows/write/REPLY.h"

#include "windows/dialogs/SAVOPEN.h"
#include "windows/frame/Commands.h"
#include "windows/frame/CommonMenus.h"
#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/write/OldMail.h"
#include "windows/write/OutboxModel.h"
#include "windows/write/Settling.h"
#include "windows/write/WriteDrafts.h"

#include "archive/Archive.h"
#include "config/Ini.h"
#include "config/Settings.h"
#include "config/SettingsKeys.h"
#include "mailtext/Reply.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "store/LetterFiles.h"
#include "store/LetterText.h"
#include "store/MailState.h"
#include "store/Queue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace windows {

QString writeCaption(const QString& to, const QString& subject)
{
    return QStringLiteral("Mail to: ") + to.left(11) + QStringLiteral(" Re: ") + subject.left(19);
}

QString queuedBodyText(const QString& letterBody)
{
    QString text = letterBody;
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return store::windowLineEnds(text);
}

QList<frmReply*> writeWindows()
{
    QList<frmReply*> windows;
    for (MdiChild* child : childWindows()) {
        auto* window = qobject_cast<frmReply*>(child);
        if (window && window->isOpen())
            windows.append(window);
    }
    return windows;
}

QStringList writeWindowQueueFiles()
{
    QStringList files;
    for (const frmReply* window : writeWindows()) {
        if (!window->writeInfo().QueueFile.isEmpty())
            files << window->writeInfo().QueueFile;
    }
    return files;
}

namespace {

    enum class WindowStart { Active, Minimised };

    // The design's client area of 9090 x 4200 twips inside the sub-window's frame, moved back
    // into the frame where the area placed it reaching out, so that its buttons are in sight.
    void giveDesignSize(QMdiSubWindow* sub, const frmReply* window)
    {
        const QMargins frame = sub->contentsMargins();
        const int caption = sub->height() - window->height() - frame.top() - frame.bottom();
        sub->resize(twipsToPixelsX(9090) + frame.left() + frame.right(),
            twipsToPixelsY(4200) + frame.top() + frame.bottom() + qMax(0, caption));
        const QRect room = childWindowRoom();
        QRect placed = sub->geometry();
        placed.moveLeft(qMax(room.left(), qMin(placed.left(), room.right() + 1 - placed.width())));
        placed.moveTop(qMax(room.top(), qMin(placed.top(), room.bottom() + 1 - placed.height())));
        sub->move(placed.topLeft());
    }

    frmReply* createWriteWindow(
        WindowStart start, WritePlacement placement, const QString& iconCaption = QString())
    {
        auto* window = new frmReply(placement);
        // The sub-window measures its caption, elided, for each of its frame regions whenever
        // its size or state changes; a window on its way to an icon has no caption until it
        // gets there, so that it is measured once, not a hundred times.
        if (start == WindowStart::Minimised)
            window->setWindowTitle(QString());
        // The window joins the list of write windows as the area takes it in.
        addChildWindow(window);
        outboxChanged();
        window->Form_Load();

        QMdiSubWindow* sub = window->subWindow();
        if (!sub) {
            if (start == WindowStart::Minimised)
                window->showMinimized();
            else
                window->show();
            window->Form_Resize();
            return window;
        }
        // The sub-window's own Close answers Ctrl+W on this desktop; here Ctrl+W is
        // "&Write A Letter" (Ctrl+F4 still closes).
        if (QMenu* systemMenu = sub->systemMenu()) {
            for (QAction* action : systemMenu->actions()) {
                QList<QKeySequence> keys = action->shortcuts();
                if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
                    action->setShortcuts(keys);
            }
        }
        // A window coming back from its icon is shown (one that started as an icon has been
        // hidden until now), laid out and focused again; so is a maximised one whose frame
        // was resized while it was not active.
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, window,
            [window](Qt::WindowStates before, Qt::WindowStates now) {
                if ((before & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) {
                    window->show();
                    window->Form_Resize();
                }
            });
        QObject::connect(sub, &QMdiSubWindow::aboutToActivate, window, [window] {
            QMdiSubWindow* own = window->subWindow();
            if (!own || !own->isMaximized())
                return;
            const QWidget* right = window->findChild<QWidget*>(
                QStringLiteral("linFormRight"), Qt::FindDirectChildrenOnly);
            if (!right || right->x() + right->width() != window->width())
                window->Form_Resize();
        });
        if (start == WindowStart::Minimised) {
            // Straight to its icon. The window itself stays hidden, so that none of its
            // controls is shown, polished or laid out before it is first restored; and the
            // sub-window is disabled while it is shown, so that it is not activated on the
            // way: every activation makes all other windows step back and the frame swap its
            // menus. The caller activates the window that is to be active.
            giveDesignSize(sub, window);
            window->hide();
            sub->setEnabled(false);
            sub->showMinimized();
            sub->setEnabled(true);
            window->setWindowTitle(iconCaption);
            return window;
        }
        sub->show();
        if (placement == WritePlacement::DesignSize)
            giveDesignSize(sub, window);
        activateChildWindow(window);
        window->Form_Resize();
        return window;
    }

} // namespace

frmReply* NewWriteWindow(WritePlacement placement)
{
    // A new letter comes after those of the queue an earlier run left.
    finishQueueRestore();
    return createWriteWindow(WindowStart::Active, placement);
}

void NewReplyWindow(const QString& subject, const QString& to, const QString& cc)
{
    frmReply* reply = NewWriteWindow(WritePlacement::BelowReadWindow);
    if (!reply)
        return;
    reply->startReply(subject, to, cc);
    // The caption names the recipient and the subject, as every write window's does.
    reply->setWindowTitle(mailtext::replyCaption(to, subject));
}

frmReply* newMinimisedWriteWindow(const QString& caption)
{
    return createWriteWindow(WindowStart::Minimised, WritePlacement::DesignSize, caption);
}

namespace {

    quint64 nextSerialNumber()
    {
        static quint64 last = 0;
        return ++last;
    }

} // namespace

frmReply::frmReply(WritePlacement placement, QWidget* parent)
    : MdiChild(parent)
    , m_serialNumber(nextSerialNumber())
    , m_replyPlacement(placement == WritePlacement::BelowReadWindow)
{
    setObjectName(QStringLiteral("frmReply"));
    setWindowTitle(WriteWindowCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpContext(this, HelpWriteWindow);
    onButtonFace(this);
    setAutoFillBackground(true);
    resize(twipsToPixelsX(9090), twipsToPixelsY(4200));
    m_draftKeeper = new DraftKeeper(this);
    buildControls();
    buildMenus();

    // A new letter counts as changed; archiving follows the setting.
    m_writeInfo.Dirty = true;
    setArchiveWhenSent(config::User.ArchiveOutgoing);

    // Date and sender are filled in without counting as the user's changes.
    {
        const QSignalBlocker quietDate(txtDate);
        const QSignalBlocker quietFrom(txtFrom);
        txtDate->setText(archive::generalDateTime(QDateTime::currentDateTime()));
        txtFrom->setText(config::CurrentScreenName);
    }
    txtDate->setCursorPosition(0);
    txtFrom->setCursorPosition(0);
}

frmReply::~frmReply()
{
    // A window that went away without its close event (the frame torn down) still
    // leaves the list.
    leaveList();
}

void frmReply::buildControls()
{
    auto label = [this](const QString& caption, const char* name, QRect r) {
        return addLetterLabel(this, caption, name, r);
    };
    auto field = [this](const char* name, QRect r) {
        auto* f = new LimitedLineEdit(this);
        setUpHeaderField(f, name, r, this);
        // Ctrl+A is "Save &As..." in this window, not the field's select-all.
        f->setMenuKeys({ QKeySequence(Qt::CTRL | Qt::Key_A) });
        return f;
    };

    lblSubj = label(QStringLiteral("S&ubj:"), "lblSubj", twipsRect(120, 135, 495, 195));
    txtSubject = field("txtSubject", twipsRect(600, 135, 6255, 195));
    txtSubject->setCharacterLimit(32);
    txtSubject->setFieldName(QStringLiteral("The Subject"));
    lblSubj->setBuddy(txtSubject);
    lblFrom = label(QStringLiteral("From:"), "lblFrom", twipsRect(120, 360, 495, 195));
    txtFrom = field("txtFrom", twipsRect(600, 360, 1935, 195));
    txtFrom->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    lblDate = label(QStringLiteral("Date:"), "lblDate", twipsRect(2760, 360, 495, 195));
    txtDate = field("txtDate", twipsRect(3240, 360, 3735, 195));
    txtDate->setFocusPolicy(Qt::ClickFocus);
    lblTo = label(QStringLiteral("&To:  "), "lblTo", twipsRect(120, 600, 615, 195));
    txtTo = field("txtTo", twipsRect(600, 600, 6255, 195));
    lblTo->setBuddy(txtTo);
    lblCC = label(QStringLiteral("&cc:  "), "lblCC", twipsRect(120, 840, 615, 195));
    txtCC = field("txtCC", twipsRect(600, 840, 6375, 195));
    lblCC->setBuddy(txtCC);
    // Labels lie under their fields where the two overlap.
    for (QLabel* l : { lblSubj, lblFrom, lblDate, lblTo, lblCC })
        l->lower();

    txtMail = new LimitedTextEdit(this);
    txtMail->setObjectName(QStringLiteral("txtMail"));
    txtMail->setGeometry(twipsRect(120, 1150, 8895, 2895));
    txtMail->setFont(letterBodyFont());
    txtMail->setMaxLength(32768);
    txtMail->setFieldName(QStringLiteral("The letter"));
    txtMail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMail->setTabChangesFocus(true);
    txtMail->setFrameShape(QFrame::NoFrame);
    txtMail->setMenuKeys(
        { QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_T) });
    txtMail->installEventFilter(this);

    auto button = [this](const QString& caption, const char* name, QRect r) {
        return addLetterButton(this, caption, name, r);
    };
    cmdAddtoQueue
        = button(QStringLiteral("&Done Writing"), "cmdAddtoQueue", twipsRect(7080, 100, 1815, 300));
    cmdSaveArchive = button(
        QStringLiteral("&Save to Archive"), "cmdSaveArchive", twipsRect(7080, 430, 1815, 300));
    cmdAttachFile = button(AttachCaption, "cmdAttachFile", twipsRect(7080, 750, 1815, 300));

    lblAttachFile = new QLabel(this);
    lblAttachFile->setObjectName(QStringLiteral("lblAttachFile"));
    lblAttachFile->setFont(letterHeaderFont());
    lblAttachFile->move(twipsToPixelsX(7100), twipsToPixelsY(840));
    lblAttachFile->resize(0, twipsToPixelsY(195));

    PicHideMe = addHidingPanel(this);

    bodyFrame = createBodyFrameLines(this);
    focusFrame = createFocusFrameLines(this);

    // The tab order of the design: Subject, To, CC, body, Save to Archive, Done Writing, attach.
    setTabOrder(txtSubject, txtTo);
    setTabOrder(txtTo, txtCC);
    setTabOrder(txtCC, txtMail);
    setTabOrder(txtMail, cmdSaveArchive);
    setTabOrder(cmdSaveArchive, cmdAddtoQueue);
    setTabOrder(cmdAddtoQueue, cmdAttachFile);

    connect(txtSubject, &QLineEdit::textChanged, this, [this] { headerField_Change(txtSubject); });
    connect(txtTo, &QLineEdit::textChanged, this, [this] { headerField_Change(txtTo); });
    connect(txtCC, &QLineEdit::textChanged, this, [this] { headerField_Change(txtCC); });
    connect(txtMail, &QPlainTextEdit::textChanged, this, [this] { headerField_Change(txtMail); });
    connect(cmdAddtoQueue, &QPushButton::clicked, this, &frmReply::cmdAddtoQueue_Click);
    connect(cmdSaveArchive, &QPushButton::clicked, this, &frmReply::cmdSaveArchive_Click);
    connect(cmdAttachFile, &QPushButton::clicked, this, &frmReply::cmdAttachFile_Click);
}

void frmReply::buildMenus()
{
    QMenuBar* bar = m_menuBar;
    const FileMenu file = addFileMenu(bar, this, MenuOwner::WriteWindow);
    mnuFileNew = file.newItem;
    mnuFileOpen = file.open;
    mnuFileExit = file.exit;
    const LetterFileItems fileItems = addLetterFileItems(file, MenuOwner::WriteWindow);
    mnuFileSaveArchive = fileItems.saveArchive;
    mnuFileSaveAs = fileItems.saveAs;
    mnuFileClose = fileItems.close;
    connect(mnuFileSaveArchive, &QAction::triggered, this, &frmReply::cmdSaveArchive_Click);
    connect(mnuFileSaveAs, &QAction::triggered, this, &frmReply::mnuFileSaveAs_Click);
    connect(mnuFileClose, &QAction::triggered, this, &frmReply::mnuFileClose_Click);

    // The Edit menu is the window's own.
    mnuEdit = addEditMenu(bar, mnuEditItem,
        { EditItem::Cut, EditItem::Copy, EditItem::Paste, EditItem::SelectAll },
        [this](EditItem i) { mnuEditItem_Click(i); });
    // The fields answer these keys themselves; the items are for the menu.
    for (QAction* item : mnuEditItem)
        item->setShortcutContext(Qt::WidgetShortcut);
    mnuEditPQMenu = new QMenu(QStringLiteral("Paste &Quote"), mnuEdit);
    mnuEditPQMenu->setObjectName(QStringLiteral("mnuEditPQ"));
    mnuEditPQ = mnuEdit->addMenu(mnuEditPQMenu);
    mnuEditPQ->setObjectName(QStringLiteral("mnuEditPQ"));
    const QString quoteCaptions[5] = { QStringLiteral("\"...    ...\""),
        QStringLiteral("&<<<    >>>"), QStringLiteral("&>>>    <<<"), QStringLiteral("&\"    \""),
        QStringLiteral("&...    ...") };
    for (int i = 0; i < 5; ++i) {
        mnuEditPQItem[i]
            = insertMenuItem(mnuEditPQMenu, nullptr, quoteCaptions[i], "mnuEditPQItem");
        mnuEditPQItem[i]->setProperty("index", i);
        connect(mnuEditPQItem[i], &QAction::triggered, this,
            [this, i] { mnuEditPQItem_Click(QuoteStyles[i]); });
    }
    insertMenuSeparator(mnuEdit, nullptr, "mnuEditHyphen");
    mnuEditAddTime = insertMenuItem(mnuEdit, nullptr, QStringLiteral("Add &Date/Time"),
        "mnuEditAddTime", QKeySequence(Qt::Key_F5));
    mnuEditTab = insertMenuItem(
        mnuEdit, nullptr, QStringLiteral("Ta&b"), "mnuEditTab", QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuEditTab->setVisible(false);
    mnuEditHyphen2 = insertMenuSeparator(mnuEdit, nullptr, "mnuEditHyphen2");
    mnuEditHyphen2->setVisible(false);
    for (int i = 0; i < 5; ++i) {
        mnuEditAddSigItem[i]
            = insertMenuItem(mnuEdit, nullptr, QStringLiteral("Add Signature &%1").arg(i + 1),
                "mnuEditAddSigItem", QKeySequence(Qt::SHIFT | Qt::Key(Qt::Key_F1 + i)));
        mnuEditAddSigItem[i]->setProperty("index", i);
        mnuEditAddSigItem[i]->setVisible(false);
        mnuEditAddSigItem[i]->setEnabled(false);
        connect(mnuEditAddSigItem[i], &QAction::triggered, this,
            [this, i] { mnuEditAddSigItem_Click(i); });
    }
    connect(mnuEditAddTime, &QAction::triggered, this, &frmReply::mnuEditAddTime_Click);
    connect(mnuEditTab, &QAction::triggered, this, &frmReply::mnuEditTab_Click);
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmReply::mnuEdit_Click);

    QMenu* mail = addMailMenu(bar, this);
    mnuMailWrite = mail->findChild<QAction*>(QStringLiteral("mnuMailWrite"));
    addWindowMenu(bar, this, MenuOwner::WriteWindow);
    addConnectMenu(bar, this);
    QMenu* address = addAddressMenu(bar, this, MenuOwner::WriteWindow);
    const QList<QAction*> addressItems = address->actions();
    mnuAddressUse = insertMenuItem(address, addressItems.isEmpty() ? nullptr : addressItems.first(),
        QStringLiteral("&Use an Address List..."), "mnuAddressUse");
    connect(mnuAddressUse, &QAction::triggered, this, &frmReply::mnuAddressUse_Click);
    addHelpMenu(bar, this, MenuOwner::WriteWindow);
}

void frmReply::Form_Load()
{
    // The blank panel covers the window while it is laid out.
    PicHideMe->setGeometry(rect());
    PicHideMe->show();
    PicHideMe->raise();

    // A reply takes the lower four sevenths of the frame.
    QMdiSubWindow* sub = subWindow();
    if (m_replyPlacement && sub && sub->mdiArea()) {
        const QSize client = sub->mdiArea()->viewport()->size();
        sub->setGeometry(0, (client.height() / 7) * 3, client.width(), (client.height() / 7) * 4);
    }

    // The signatures of the settings file, read only now, so that a changed setup counts.
    for (int n = 1; n <= 5; ++n) {
        const QString value = config::GetIni(config::CurrentScreenName, config::signatureKey(n));
        if (value == QLatin1String("?"))
            continue;
        mnuEditHyphen2->setVisible(true);
        QAction* sig = mnuEditAddSigItem[n - 1];
        sig->setVisible(true);
        sig->setText(QStringLiteral("&%1 ").arg(n) + value.left(25) + QStringLiteral(". . ."));
    }
    m_loading = false;
}

void frmReply::headerField_Change(QWidget* field)
{
    m_writeInfo.Dirty = true;
    if (field == txtTo || field == txtSubject)
        setWindowTitle(writeCaption(txtTo->text(), txtSubject->text()));
    letterEdited();
}

void frmReply::letterEdited()
{
    m_draftKeeper->letterChanged();
    // The Outbox shows a queued letter from its queue file, the others from the window.
    if (m_outboxMark != OutboxMark::None && m_writeInfo.QueueFile.isEmpty())
        outboxChanged();
}

void frmReply::setOutboxMark(OutboxMark mark)
{
    m_outboxMark = mark;
    outboxChanged();
}

void frmReply::queueStateChanged()
{
    if (!m_writeInfo.QueueFile.isEmpty())
        m_outboxMark = OutboxMark::None;
    m_draftKeeper->settle();
    outboxChanged();
}

// ---- store::QueueTarget ----

QString frmReply::to() const { return txtTo->text(); }
QString frmReply::cc() const { return txtCC->text(); }
void frmReply::setTo(const QString& text) { txtTo->setText(text); }
void frmReply::setCC(const QString& text) { txtCC->setText(text); }
QString frmReply::subject() const { return txtSubject->text(); }
QString frmReply::date() const { return txtDate->text(); }
QString frmReply::body() const { return txtMail->text(); }
QString frmReply::from() const { return txtFrom->text(); }
void frmReply::setSubject(const QString& text) { txtSubject->setText(text); }
void frmReply::setDate(const QString& text) { txtDate->setText(text); }
void frmReply::setFrom(const QString& text) { txtFrom->setText(text); }
void frmReply::setBodyText(const QString& text) { txtMail->setPlainText(text); }

void frmReply::startReply(const QString& subject, const QString& to, const QString& cc)
{
    txtSubject->setText(subject);
    txtTo->setText(to);
    txtCC->setText(cc);
    for (QLineEdit* f : { static_cast<QLineEdit*>(txtSubject), static_cast<QLineEdit*>(txtTo),
             static_cast<QLineEdit*>(txtCC) })
        f->setCursorPosition(0);
    txtMail->setFocus(Qt::OtherFocusReason);
}

void frmReply::showQueuedLetter(const store::LetterRecord& letter, const QString& queueFile)
{
    {
        // The fields' own change handlers would mark the letter changed and set a caption
        // that the restore has given already.
        const QSignalBlocker quietSubject(txtSubject);
        const QSignalBlocker quietTo(txtTo);
        const QSignalBlocker quietCC(txtCC);
        const QSignalBlocker quietMail(txtMail);
        txtSubject->setText(letter.Subject);
        txtTo->setText(letter.To);
        txtCC->setText(letter.CC);
        txtMail->setPlainText(queuedBodyText(letter.Body));
    }
    if (!letter.AttachedFile.isEmpty())
        showAttachment(letter.AttachedFile);
    m_writeInfo.QueueFile = queueFile;
    m_writeInfo.Dirty = false;
}

void frmReply::setArchiveWhenSent(bool archive)
{
    m_writeInfo.ArchiveWhenSent = archive;
    cmdSaveArchive->setEnabled(!archive);
    mnuFileSaveArchive->setEnabled(!archive);
}

void frmReply::focusSubject()
{
    restoreNormal();
    txtSubject->setFocus(Qt::OtherFocusReason);
}

void frmReply::focusTo()
{
    restoreNormal();
    txtTo->setFocus(Qt::OtherFocusReason);
}

void frmReply::minimise()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->showMinimized();
    else
        showMinimized();
}

void frmReply::restoreNormal()
{
    if (QMdiSubWindow* sub = subWindow()) {
        if (sub->isMinimized())
            sub->showNormal();
        // The letter comes in front of the other windows (an Outbox or the read window),
        // so that the user sees the letter a question is about.
        sub->raise();
    } else if (isMinimized()) {
        showNormal();
    }
}

bool frmReply::isMinimisedWindow() const
{
    if (QMdiSubWindow* sub = subWindow())
        return sub->isMinimized();
    return isMinimized();
}

// ---- Buttons ----

store::QueueOutcome frmReply::queueLetter()
{
    // The recovery file holds the letter as it is queued, so that a stop between the
    // two files leaves one letter, which the next start recognises as queued.
    m_draftKeeper->saveIfChanged();
    const store::QueueOutcome outcome = store::AddQueue(*this);
    if (outcome != store::QueueOutcome::Cancelled)
        queueStateChanged();
    return outcome;
}

void frmReply::cmdAddtoQueue_Click()
{
    if (queueLetter() == store::QueueOutcome::Cancelled)
        return;
    minimise();
    platform::message(store::WillBeCopied, config::MsgTitle, platform::Icon::Information);
}

void frmReply::cmdSaveArchive_Click() { setArchiveWhenSent(true); }

void frmReply::cmdAttachFile_Click()
{
    ToggleAttachment(this);
    letterEdited();
}

void frmReply::mnuFileSaveAs_Click()
{
    const FileDialogResult result = SaveMailAs(this);
    if (!result.cancelled)
        setWindowTitle(result.fileName);
}

void frmReply::mnuFileClose_Click()
{
    if (!confirmDiscardLetter())
        return;
    deleteQueueFile(this);
    closeDecided();
}

void frmReply::mnuAddressUse_Click() { UseAddressList(this, this); }

FileDialogResult ChooseAttachment()
{
    return showFileDialog({ FileDialogAttachCaption, PatternAllFiles });
}

FileDialogResult SaveMailAs(frmReply* window)
{
    // The letter as a queue file would hold it, written into the file the dialog opened.
    return showFileDialog(
        { FileDialogSaveCaption, PatternTextFiles, [window](platform::File& file) -> int {
             if (!window)
                 return platform::ErrIllegalFunctionCall;
             return file.write(store::letterFileBytes(
                 store::letterOf(*window), store::LetterLayout::WriteWindow));
         } });
}

// ---- Closing ----

bool frmReply::closingDecision(CloseReason reason)
{
    return CloseWriteWindowQuery(this,
               reason == CloseReason::Window ? UnloadMode::ControlMenu : UnloadMode::FrameClosing)
        == WindowClosing::GoesOn;
}

void frmReply::closeEvent(QCloseEvent* event)
{
    MdiChild::closeEvent(event);
    if (event->isAccepted()) {
        // Closed as the design closes a letter: queued, discarded or settled at a quit.
        m_draftKeeper->discard();
        leaveList();
    }
}

void frmReply::leaveList()
{
    if (m_closed)
        return;
    m_closed = true;
    outboxChanged();
}

} // namespace windows
