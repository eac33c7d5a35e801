#include "windows/text/FRMOLDMA.h"

#include "windows/dialogs/SAVOPEN.h"
#include "windows/frame/Commands.h"
#include "windows/frame/CommonMenus.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/LimitedTextEdit.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"

#include <QAction>
#include <QFontDatabase>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTimer>

#include <climits>

namespace windows {

namespace {

    // Design size of the window, in twips.
    constexpr int DesignWidth = 7575, DesignHeight = 3975;
    constexpr int MaxTypedCharacters = 32768;

    const QString ChangedQuestion
        = QStringLiteral("This file has changed, do you want to save the changes?");

    // Reads a file the user chose, refusing what cannot be a text for the window.
    int readTextFile(const QString& path, TextFileContent& content)
    {
        platform::FileInfo facts;
        if (int error = platform::files().info(path, facts))
            return error;
        if (facts.isDirectory)
            return platform::ErrBadFileName;
        if (facts.size > MaxTextFileBytes)
            return platform::ErrOutOfStringSpace;
        QByteArray bytes;
        if (int error = platform::files().readAll(path, bytes))
            return error;
        return decodeTextFile(bytes, content);
    }

    // A new plain-text window, added to the frame at its design size and made the active one.
    frmOldMail* NewTextWindow()
    {
        auto* window = new frmOldMail;
        if (QMdiSubWindow* sub = addChildWindow(window)) {
            sub->show();
            // The design size is the whole window, frame and caption included.
            sub->resize(twipsToPixelsX(DesignWidth), twipsToPixelsY(DesignHeight));
            activateChildWindow(window);
        }
        return window;
    }

} // namespace

void NewUntitledTextWindow() { NewTextWindow()->showUntitled(takeUntitledNumber()); }

void OpenTextFile()
{
    const FileDialogResult chosen = showFileDialog({ FileDialogOpenCaption });
    if (chosen.cancelled || chosen.fileName.isEmpty())
        return;
    const QString path = chosen.fileName;

    TextFileContent content;
    for (;;) {
        platform::system().setBusyCursor(true);
        const int error = readTextFile(path, content);
        platform::system().setBusyCursor(false);
        if (error == platform::ErrNone)
            break;
        const config::OpenSaveAction action = config::OpenSaveErrorAction(error);
        if (action == config::OpenSaveAction::Retry)
            continue;
        if (action != config::OpenSaveAction::Reported)
            platform::message(QStringLiteral("Can't open ") + path, config::ProgramTitle,
                platform::Icon::Warning);
        return;
    }

    platform::system().setBusyCursor(true);
    NewTextWindow()->showFile(path, content);
    platform::system().setBusyCursor(false);
}

frmOldMail::frmOldMail(QWidget* parent)
    : MdiChild(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixelsX(DesignWidth), twipsToPixelsY(DesignHeight));

    txtOldMail = new LimitedTextEdit(this);
    txtOldMail->setObjectName(QStringLiteral("txtOldMail"));
    txtOldMail->setMaxLength(MaxTypedCharacters);
    txtOldMail->setFieldName(QStringLiteral("The text"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    txtOldMail->setFont(fixed);
    txtOldMail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOldMail->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtOldMail->setGeometry(rect());
    txtOldMail->setMenuKeys(
        { QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_A) });
    setFocusProxy(txtOldMail);

    buildMenus();

    connect(txtOldMail, &QPlainTextEdit::textChanged, this, &frmOldMail::txtOldMail_Change);
}

frmOldMail::~frmOldMail() = default;

void frmOldMail::showUntitled(int number)
{
    setWindowTitle(QStringLiteral("Untitled - ") + QString::number(number));
    m_info.FileName.clear();
    m_info.Dirty = false;
    show();
    txtOldMail->setFocus();
}

void frmOldMail::showFile(const QString& path, const TextFileContent& content)
{
    setWindowTitle(path);
    m_info.FileName = path;
    setContent(content);
    show();
    txtOldMail->setFocus();
}

void frmOldMail::buildMenus()
{
    const FileMenu file = addFileMenu(m_menuBar, this, MenuOwner::TextWindow);
    mnuFileClose = new QAction(QStringLiteral("&Close"), this);
    mnuFileClose->setObjectName(QStringLiteral("mnuFileClose"));
    mnuFileSave = new QAction(QStringLiteral("&Save"), this);
    mnuFileSave->setObjectName(QStringLiteral("mnuFileSave"));
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveAs = new QAction(QStringLiteral("Save &As..."), this);
    mnuFileSaveAs->setObjectName(QStringLiteral("mnuFileSaveAs"));
    mnuFileSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    file.menu->insertAction(file.exit, mnuFileClose);
    file.menu->insertAction(file.exit, mnuFileSave);
    file.menu->insertAction(file.exit, mnuFileSaveAs);
    // One separator before "E&xit", whether or not the shared menu brought one.
    const QList<QAction*> items = file.menu->actions();
    const int exitAt = int(items.indexOf(file.exit));
    if (exitAt > 0 && !items.at(exitAt - 1)->isSeparator())
        file.menu->insertSeparator(file.exit);
    connect(mnuFileClose, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* sub = subWindow())
            sub->close();
        else
            close();
    });
    connect(mnuFileSave, &QAction::triggered, this, [this] { save(); });
    connect(mnuFileSaveAs, &QAction::triggered, this, [this] { saveAs(); });

    mnuEdit = addEditMenu(m_menuBar, mnuEditItem,
        { EditItem::Cut, EditItem::Copy, EditItem::Paste, EditItem::SelectAll },
        [this](EditItem i) { mnuEditItem_Click(i); });
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmOldMail::mnuEdit_Show);

    addMailMenu(m_menuBar, this);
    addWindowMenu(m_menuBar, this, MenuOwner::TextWindow);
    addConnectMenu(m_menuBar, this);
    addAddressMenu(m_menuBar, this);
    addHelpMenu(m_menuBar, this, MenuOwner::TextWindow);
}

namespace {
    // A text up to this many characters goes in at once; a larger one in pieces of
    // about this size, each ending after a line end.
    constexpr qsizetype LoadPiece = 256 * 1024;

    qsizetype pieceEnd(const QString& text, qsizetype from)
    {
        if (text.size() - from <= LoadPiece)
            return text.size();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from + LoadPiece);
        return lineEnd < 0 ? text.size() : lineEnd + 1;
    }
}

void frmOldMail::setContent(const TextFileContent& content)
{
    m_loading = true;
    m_pending.clear();
    m_pendingAt = 0;
    const qsizetype first = pieceEnd(content.text, 0);
    if (first >= content.text.size()) {
        txtOldMail->setProgramText(content.text);
    } else {
        txtOldMail->setProgramText(content.text.left(first));
        m_pending = content.text;
        m_pendingAt = first;
        txtOldMail->setProgramLength(int(std::min<qsizetype>(content.text.size(), INT_MAX)));
        txtOldMail->document()->setUndoRedoEnabled(false);
        QTimer::singleShot(0, this, &frmOldMail::loadMore);
    }
    m_loading = false;
    m_info.Encoding = content.encoding;
    m_info.LineEnds = content.lineEnd;
    m_info.Dirty = false;
}

void frmOldMail::loadMore()
{
    if (!isLoading())
        return;
    const qsizetype end = pieceEnd(m_pending, m_pendingAt);
    m_loading = true;
    // A cursor of its own, so that the user's cursor and selection stay where they are.
    QTextCursor tail(txtOldMail->document());
    tail.movePosition(QTextCursor::End);
    tail.insertText(m_pending.mid(m_pendingAt, end - m_pendingAt));
    m_loading = false;
    m_pendingAt = end;
    if (isLoading()) {
        QTimer::singleShot(0, this, &frmOldMail::loadMore);
        return;
    }
    m_pending.clear();
    m_pendingAt = 0;
    txtOldMail->document()->setUndoRedoEnabled(true);
}

QByteArray frmOldMail::fileContent() const
{
    QString text = txtOldMail->text();
    if (isLoading())
        text += QStringView(m_pending).mid(m_pendingAt);
    return encodeTextFile(text, m_info.Encoding, m_info.LineEnds);
}

void frmOldMail::txtOldMail_Change()
{
    if (!m_loading)
        m_info.Dirty = true;
}

void frmOldMail::mnuEdit_Show()
{
    const bool selected = txtOldMail->textCursor().hasSelection();
    mnuEditItem[EditItem::Cut]->setEnabled(selected);
    mnuEditItem[EditItem::Copy]->setEnabled(selected);
    mnuEditItem[EditItem::Paste]->setEnabled(txtOldMail->canPaste());
    mnuEditItem[EditItem::SelectAll]->setEnabled(txtOldMail->textLength() > 0);
}

void frmOldMail::mnuEditItem_Click(EditItem item)
{
    switch (item) {
    case EditItem::Cut:
        txtOldMail->cut();
        break;
    case EditItem::Copy:
        txtOldMail->copy();
        break;
    case EditItem::Paste:
        txtOldMail->paste();
        break;
    case EditItem::SelectAll:
        txtOldMail->selectAll();
        break;
    }
    txtOldMail->setFocus();
}

bool frmOldMail::save()
{
    const QString fileName = m_info.FileName;
    if (fileName.isEmpty())
        return saveAs();
    const QByteArray bytes = fileContent();
    for (;;) {
        platform::system().setBusyCursor(true);
        // Written to a new file that then takes the old one's place, so a failed
        // save leaves the file as it was.
        const int error = platform::files().writeAtomic(fileName, bytes);
        platform::system().setBusyCursor(false);
        if (error == platform::ErrNone) {
            m_info.Dirty = false;
            return true;
        }
        const config::OpenSaveAction action = config::OpenSaveErrorAction(error);
        if (action == config::OpenSaveAction::Retry)
            continue;
        if (action != config::OpenSaveAction::Reported
            && action != config::OpenSaveAction::WriteProtected)
            platform::message(QStringLiteral("Can't Save") + fileName, config::ProgramTitle,
                platform::Icon::Warning);
        return false;
    }
}

bool frmOldMail::saveAs()
{
    const FileDialogResult result = showFileDialog({ FileDialogSaveCaption, PatternTextFiles,
        [this](platform::File& file) { return file.write(fileContent()); } });
    const bool saved = !result.cancelled && !result.fileName.isEmpty();
    if (saved) {
        if (result.saveChoice == SaveAppend) {
            // The text was added to the end of another file: that file is not this
            // window's text, and a later "&Save" must not cut it down to the window's.
            m_info.Dirty = false;
        } else {
            setWindowTitle(result.fileName);
            m_info.FileName = result.fileName;
            m_info.Dirty = false;
        }
    }
    return saved;
}

bool frmOldMail::closingDecision(CloseReason)
{
    if (!m_info.Dirty)
        return true;
    const platform::Answer answer = platform::message(ChangedQuestion, config::MsgTitle,
        platform::Icon::Question, platform::Buttons::YesNoCancel);
    switch (answer) {
    case platform::Answer::Yes:
        // A text that did not reach the disk keeps its window, and a quit stops with it.
        return m_info.FileName.isEmpty() ? saveAs() : save();
    case platform::Answer::No:
        m_info.Dirty = false;
        return true;
    default:
        return false;
    }
}

void frmOldMail::resizeEvent(QResizeEvent* event)
{
    MdiChild::resizeEvent(event);
    txtOldMail->setGeometry(rect());
}

} // namespace windows
