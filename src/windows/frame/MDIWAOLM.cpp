#include "windows/frame/MDIWAOLM.h"

#include "windows/frame/Commands.h"
#include "windows/frame/CommonMenus.h"
#include "windows/frame/MdiChild.h"
#include "windows/frame/SingleInstance.h"
#include "windows/kit/HelpContext.h"
#include "windows/kit/ProgramIcon.h"
#include "windows/text/FRMOLDMA.h"
#include "windows/write/OldMail.h"

#include "config/ErrorPrompts.h"
#include "config/Ini.h"
#include "config/Settings.h"
#include "config/StartUp.h"
#include "platform/Platform.h"
#include "platform/WindowSystem.h"
#include "store/MailState.h"
#include "store/Queue.h"
#include "store/SessionEnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QStyle>

#include <algorithm>

namespace windows {

namespace {

    // The one frame of the run; written only by its own constructor and destructor.
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
    MDIWaolMail* g_frame = nullptr;

    // The frame of a top-level window as the window manager drew it, or the estimate from the
    // system's metrics while it has not been framed yet.
    QMargins frameMargins(const QWidget* window)
    {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        if (window->isVisible() && outer != inner)
            return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom());
        return QMargins(config::Screen.FrameWidth,
            config::Screen.FrameHeight + config::Screen.CaptionHeight, config::Screen.FrameWidth,
            config::Screen.FrameHeight);
    }

} // namespace

MDIWaolMail* mainFrame()
{
    if (!g_frame)
        new MDIWaolMail;
    return g_frame;
}

MDIWaolMail* existingMainFrame() { return g_frame; }

QMdiSubWindow* addChildWindow(MdiChild* child) { return mainFrame()->addChild(child); }

void activateChildWindow(MdiChild* child)
{
    if (QMdiSubWindow* sub = child->subWindow())
        mainFrame()->mdiArea()->setActiveSubWindow(sub);
}

QList<MdiChild*> childWindows() { return g_frame ? g_frame->childWindows() : QList<MdiChild*> {}; }

QRect childWindowRoom() { return mainFrame()->mdiArea()->viewport()->rect(); }

QWidget* frameWindow() { return g_frame; }

void showFrameWindow() { mainFrame()->show(); }

void hideFrameWindow() { mainFrame()->hide(); }

void loadFrameWindow(const std::function<void()>& unloadNameDialog)
{
    mainFrame()->MDIForm_Load(unloadNameDialog);
}

int takeUntitledNumber() { return mainFrame()->takeUntitledNumber(); }

FileDialogResult showFileDialog(const FileDialogRequest& request)
{
    return runFileDialog(request, mainFrame()->fileDialogStart());
}

MDIWaolMail::MDIWaolMail(QWidget* parent)
    : QMainWindow(parent)
    , m_mdiArea(new QMdiArea(this))
    , m_frameMenus(new QMenuBar(this))
{
    g_frame = this;
    setObjectName(QStringLiteral("MDIWaolMail"));
    setWindowTitle(config::ProgramTitle);
    setWindowIcon(programIcon());
    setHelpContext(this, HelpContext);
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);
    menuBar()->setNativeMenuBar(false);

    createMenus();
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MDIWaolMail::updateMenus);
    updateMenus();
    installHelpKey();

    // The desktop's session ending closes the program like its Exit; a cancel in any
    // closing question asks the session to stay. Without a way to ask, nothing is settled
    // and the letter files wait on the disk for the next start.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (m_closed || !isVisible() || !manager.allowsInteraction())
            return;
        const bool closing = closingDecisions();
        manager.release();
        if (!closing) {
            manager.cancel();
            return;
        }
        m_closed = true;
        close();
    });
}

MDIWaolMail::~MDIWaolMail()
{
    // The children go after this body has run; their sub-windows' last activations must not
    // reach a frame whose layout is gone.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    if (g_frame == this)
        g_frame = nullptr;
}

void MDIWaolMail::createMenus()
{
    // The frame's bar is kept hidden as the store of its menus; menuBar() shows them.
    m_frameMenus->setNativeMenuBar(false);
    m_frameMenus->hide();
    addFileMenu(m_frameMenus, this, MenuOwner::Frame);
    addMailMenu(m_frameMenus, this);
    addWindowMenu(m_frameMenus, this, MenuOwner::Frame);
    addConnectMenu(m_frameMenus, this);
    addAddressMenu(m_frameMenus, this);
    addHelpMenu(m_frameMenus, this, MenuOwner::Frame);
}

QMdiSubWindow* MDIWaolMail::addChild(MdiChild* child)
{
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (child->windowIcon().isNull())
        sub->setWindowIcon(programIcon());
    // The sub-window closes on Ctrl+F4 only: Ctrl+W is "&Write A Letter" in every menu bar.
    if (QMenu* system = sub->systemMenu()) {
        for (QAction* action : system->actions()) {
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
        }
    }
    // A child that goes away may leave no active child behind: show the frame's menus again.
    connect(child, &QObject::destroyed, this, &MDIWaolMail::updateMenus, Qt::QueuedConnection);
    return sub;
}

QList<MdiChild*> MDIWaolMail::childWindows() const
{
    QList<MdiChild*> result;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* child = qobject_cast<MdiChild*>(sub->widget()))
            result.append(child);
    }
    return result;
}

MdiChild* MDIWaolMail::activeChild() const
{
    QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
    return sub ? qobject_cast<MdiChild*>(sub->widget()) : nullptr;
}

void MDIWaolMail::updateMenus()
{
    MdiChild* child = activeChild();
    const QList<QAction*> wanted
        = child ? child->childMenuBar()->actions() : m_frameMenus->actions();
    QMenuBar* bar = menuBar();
    if (bar->actions() == wanted)
        return;
    // The menus stay owned by the bar that built them; this bar only shows them.
    for (QAction* action : bar->actions())
        bar->removeAction(action);
    bar->addActions(wanted);
}

void MDIWaolMail::MDIForm_Load(const std::function<void()>& unloadNameDialog)
{
    // The screen measures other windows lay themselves out with.
    platform::System& system = platform::system();
    config::Screen.TwipsPerPixelX = system.twipsPerPixelX();
    config::Screen.TwipsPerPixelY = system.twipsPerPixelY();
    config::Screen.FrameWidth = system.frameWidth();
    config::Screen.FrameHeight = system.frameHeight();
    config::Screen.CaptionHeight = system.captionHeight();
    config::Screen.ScreenPixelsX = system.screenPixels().width();
    config::Screen.ScreenPixelsY = system.screenPixels().height();

    // The frame comes up where and as it was left, fitted on this screen, with the user's name in
    // its caption; the name dialog goes only once the frame is there to take the focus.
    config::MainWindowGeometry geometry = config::restoreMainWindowGeometry();
    geometry.outer = config::fitOnScreen(
        geometry.outer, QRect(0, 0, config::Screen.ScreenPixelsX, config::Screen.ScreenPixelsY));
    applyGeometry(geometry);
    setWindowTitle(config::ProgramTitle + QStringLiteral(" - ") + config::CurrentScreenName);
    switch (geometry.state) {
    case config::WindowState::Maximised:
        showMaximized();
        break;
    case config::WindowState::Minimised:
        showMinimized();
        break;
    case config::WindowState::Normal:
        show();
        break;
    }
    raise();
    activateWindow();
    if (unloadNameDialog)
        unloadNameDialog();

    // The start values of the mail state and of what the run's windows share.
    store::resetMailState();
    m_untitledNumber = 1;
    m_fileDialogStart = {};

    // The settings are checked before any letter file is looked at, since they say where the
    // letters are.
    config::VerifyIniInfo(setupDialogs().userSetup);
    // A client under Wine then usually starts warm at the log-on: Postlyne's helper
    // in its prefix, and with it Wine's server, comes up now, in the background.
    platform::windowSystem().prepareClient();
    // The archive is claimed before its leftovers and temporary files are looked at, so
    // that no other copy's in-flight files are taken for leftovers.
    claimArchiveOrEnd();
    config::lookForLeftoverMail(
        { oldMailWhenIdle, RecoverMail, OldInMail, store::completeSessionEnd });

    // The queue's windows are built once the frame is idle; what follows comes after them,
    // so that the windows stand in the frame in the order they always had.
    afterQueueRestore([] {
        // The letters being written when an earlier run stopped, offered back beside
        // the queue's windows (a queued letter's changes go into its own window).
        restoreLeftoverDrafts();
        // The read window opens on the letters that came back.
        if (store::Batch.IncomingUpper >= 0)
            showRecoveredMail();

        // The recovery shows the hourglass while it works; it ends here.
        platform::system().setBusyCursor(false);
    });
    restoreQueueWhenIdle();
}

void MDIWaolMail::applyGeometry(const config::MainWindowGeometry& geometry)
{
    m_wantedOuter = geometry.outer;
    const QMargins margins = frameMargins(this);
    setGeometry(geometry.outer.marginsRemoved(margins));
    // Qt places a top-level window by its frame; the size is that of the client area.
    move(geometry.outer.topLeft());
}

void MDIWaolMail::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fitOuterGeometry();
}

void MDIWaolMail::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        fitOuterGeometry();
}

void MDIWaolMail::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    fitOuterGeometry();
}

void MDIWaolMail::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitOuterGeometry();
}

// Once the window manager has framed the window its real border is known: the outer
// rectangle then gets the remembered size exactly. Until then the frame and the client
// area are one rectangle, and the framing's own move or resize brings the window back here.
// A window that starts maximised or minimised keeps the remembered rectangle until it is first
// shown in its normal state: only then does the window manager frame it at that size.
void MDIWaolMail::fitOuterGeometry()
{
    if (m_wantedOuter.isNull() || !isVisible() || frameGeometry() == geometry())
        return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QRect wanted = m_wantedOuter;
    m_wantedOuter = QRect();
    if (wanted.isNull())
        return;
    if (frameGeometry() == wanted)
        return;
    const QMargins margins = frameMargins(this);
    resize(wanted.size().shrunkBy(margins));
    move(wanted.topLeft());
}

void MDIWaolMail::SaveWindowPosition()
{
    config::memorizeWindowPosition(isMaximized(), frameGeometry());
}

void MDIWaolMail::arrange(Arrangement arrangement)
{
    // The queue's windows that the start-up has not built yet are arranged with the rest
    // (Ctrl+H tiles without the menu, whose opening would finish the restore).
    finishQueueRestore();
    QList<QMdiSubWindow*> normal;
    QList<QMdiSubWindow*> icons;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isVisible())
            continue;
        (sub->isMinimized() ? icons : normal).append(sub);
    }
    // The whole client area: the scroll bars that windows outside it caused go away once they are
    // arranged.
    const QRect area(QPoint(0, 0), m_mdiArea->contentsRect().size());
    const int iconRow = icons.isEmpty() ? 0 : icons.first()->height();

    switch (arrangement) {
    case Arrangement::Cascade: {
        // Each window keeps its size, one caption's height lower and further right than the one
        // before it. (The area's own cascade sizes windows by their size hints, and these windows
        // place their controls by hand, so that they would shrink to a bare caption.)
        if (normal.isEmpty())
            return;
        const QRect room = area.adjusted(0, 0, 0, -iconRow);
        const int step = qMax(1,
            normal.first()->style()->pixelMetric(
                QStyle::PM_TitleBarHeight, nullptr, normal.first()));
        QPoint at = room.topLeft();
        for (QMdiSubWindow* sub : normal) {
            if (sub->isMaximized())
                sub->showNormal();
            // Back to the top left once the next window would have less than a quarter of the room.
            if (at != room.topLeft()
                && (room.right() + 1 - at.x() < room.width() / 4
                    || room.bottom() + 1 - at.y() < room.height() / 4))
                at = room.topLeft();
            const QSize size = sub->size().boundedTo(
                QSize(room.right() + 1 - at.x(), room.bottom() + 1 - at.y()));
            sub->setGeometry(QRect(at, size));
            sub->raise();
            at += QPoint(step, step);
        }
        return;
    }
    case Arrangement::TileHorizontal:
    case Arrangement::TileVertical: {
        if (normal.isEmpty())
            return;
        // Tiled windows leave the icons' row free.
        const QRect room = area.adjusted(0, 0, 0, -iconRow);
        const int n = int(normal.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow* sub = normal[i];
            if (sub->isMaximized())
                sub->showNormal();
            if (arrangement == Arrangement::TileHorizontal) // one above the other, full width
                sub->setGeometry(room.left(), room.top() + room.height() * i / n, room.width(),
                    room.height() * (i + 1) / n - room.height() * i / n);
            else // side by side, full height
                sub->setGeometry(room.left() + room.width() * i / n, room.top(),
                    room.width() * (i + 1) / n - room.width() * i / n, room.height());
        }
        return;
    }
    case Arrangement::ArrangeIcons: {
        // The icons of minimised children in rows along the bottom, from the left.
        int x = area.left();
        int y = area.bottom() + 1 - iconRow;
        for (QMdiSubWindow* sub : icons) {
            if (x > area.left() && x + sub->width() > area.right() + 1) {
                x = area.left();
                y -= sub->height();
            }
            sub->move(x, y);
            x += sub->width();
        }
        return;
    }
    }
}

bool MDIWaolMail::closingDecisions()
{
    // The frame's own question, only when letters are open.
    finishQueueRestore();
    const QList<MdiChild*> children = childWindows();
    if (std::any_of(children.cbegin(), children.cend(),
            [](const MdiChild* child) { return child->holdsUnsentLetter(); })) {
        switch (platform::message(QStringLiteral("Save the unsent mail?"), config::MsgTitle,
            platform::Icon::Question, platform::Buttons::YesNoCancel,
            platform::DefaultButton::First)) {
        case platform::Answer::Yes:
            store::setSaveUnsent(true);
            break;
        case platform::Answer::No:
            store::setSaveUnsent(false);
            break;
        default:
            return false;
        }
    }
    // Every child decides in turn; what a decision already did to its letter's files stays done.
    for (MdiChild* child : childWindows()) {
        if (!child->closingDecision(CloseReason::ProgramQuit))
            return false;
    }
    return true;
}

void MDIWaolMail::closeEvent(QCloseEvent* event)
{
    if (!m_closed && !closingDecisions()) {
        event->ignore();
        return;
    }
    m_closed = true;
    for (MdiChild* child : childWindows())
        child->closeDecided();

    // The help window and this run's incoming files go with the program.
    platform::help().quit();
    config::deleteSessionIncomingFiles();
    event->accept();
    emit programClosed();
}

} // namespace windows
