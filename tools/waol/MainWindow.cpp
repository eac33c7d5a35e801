/*
 * Runs the client's frame: menu entries and shortcuts call methods that open child windows, each
 * of them passing through addWindow(), which sizes, logs and shows it. Signals come back from
 * those windows, so that a chosen letter opens a reading window and a sign-on request changes the
 * shared service's state. KeyWatcher filters key events ahead of the widgets and asks
 * activeDocument() which window should take a paste, a select-all or a copy. Every close request
 * ends in closeEvent(), which asks first, with AnswerKeys supplying the quick answers. The service
 * must be set before the frame is constructed, since the status line reads it.
 */
#include "MainWindow.h"

#include "ComposeWindow.h"
#include "MailWindows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>

namespace waol {

MainWindow::MainWindow()
    : m_area(new QMdiArea(this))
    , m_systemMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("aolFrame"));
    // WAOL_CAPTION lets the driver's tests give the window an unusual caption.
    setWindowTitle(qEnvironmentVariableIsSet("WAOL_CAPTION") ? qEnvironmentVariable("WAOL_CAPTION")
                                                             : QStringLiteral("America Online"));
    setCentralWidget(m_area);
    m_area->setBackground(QColor(0, 64, 128));
    createMenus();
    resize(800, 600);
    updateStatus();
}

void MainWindow::createMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    QMenu* goTo = menuBar()->addMenu(QStringLiteral("&Go To"));
    goTo->addAction(QStringLiteral("&Sign On"), this, &MainWindow::openSignOn);
    goTo->addAction(QStringLiteral("Sign O&ff"), this, &MainWindow::signOff);

    QMenu* mail = menuBar()->addMenu(QStringLiteral("&Mail"));
    QAction* compose
        = mail->addAction(QStringLiteral("&Compose Mail"), this, &MainWindow::composeMail);
    compose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    QAction* read
        = mail->addAction(QStringLiteral("&Read New Mail"), this, &MainWindow::readNewMail);
    read->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mail->addAction(QStringLiteral("Check Mail You've &Sent"), this, &MainWindow::showSentMail);

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->addAction(QStringLiteral("&Close All"), this, &MainWindow::closeAll);
    window->addAction(QStringLiteral("Ca&scade"), m_area, &QMdiArea::cascadeSubWindows);
    window->addAction(QStringLiteral("&Tile"), m_area, &QMdiArea::tileSubWindows);

    // The desktop's own system menu and close key, as the client has them: the
    // driver restores the client with Alt+Space, R and closes it with Alt+F4.
    m_systemMenu->setObjectName(QStringLiteral("systemMenu"));
    m_systemMenu->addAction(QStringLiteral("&Restore"), this, [this] {
        service().log(QStringLiteral("restore"));
        showNormal();
        raise();
        activateWindow();
    });
    m_systemMenu->addAction(QStringLiteral("Mi&nimize"), this, &QWidget::showMinimized);
    m_systemMenu->addAction(QStringLiteral("Ma&ximize"), this, &QWidget::showMaximized);
    m_systemMenu->addSeparator();
    m_systemMenu->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    auto* systemKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(systemKey, &QShortcut::activated, this, &MainWindow::showSystemMenu);
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

void MainWindow::showSystemMenu()
{
    service().log(QStringLiteral("open"), QStringLiteral("system menu"));
    m_systemMenu->popup(mapToGlobal(QPoint(0, 0)));
    // popup() returns at once, with the menu open. Making its first entry active lets Enter choose
    // Restore without an arrow key.
    m_systemMenu->setActiveAction(m_systemMenu->actions().constFirst());
}

// Takes over w: the area's subwindow becomes its parent and deletes it on closing. Callers may use
// the returned pointer right away but must not keep it, as the user can close the window at any
// time.
QMdiSubWindow* MainWindow::addWindow(QWidget* w)
{
    // Read before the area wraps the widget, since from then on the subwindow's layout decides its
    // size.
    const QSize wanted = w->size();
    QMdiSubWindow* sub = m_area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    // The document's own size, plus the subwindow's frame and title.
    sub->resize(wanted
        + QSize(2 * sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth),
            sub->style()->pixelMetric(QStyle::PM_TitleBarHeight)
                + sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth)));
    service().log(QStringLiteral("open"), w->windowTitle());
    sub->show();
    m_area->setActiveSubWindow(sub);
    return sub;
}

void MainWindow::composeMail()
{
    auto* w = new ComposeWindow;
    addWindow(w);
    // Focus is set last, once the subwindow is shown and active, so that typing can begin in the
    // first field.
    w->focusFirstField();
}

void MainWindow::readNewMail()
{
    auto* list = new LetterListWindow(LetterListWindow::Folder::Mailbox);
    // Each choice opens a new reading window, even for a letter already open. ReadWindow keeps its
    // own copy of the text, so it stays usable after the list is closed.
    connect(list, &LetterListWindow::openLetter, this,
        [this](const MailboxLetter& l) { addWindow(new ReadWindow(l))->widget()->setFocus(); });
    addWindow(list)->widget()->setFocus();
}

void MainWindow::showSentMail()
{
    auto* list = new LetterListWindow(LetterListWindow::Folder::Outbox);
    connect(list, &LetterListWindow::openLetter, this,
        [this](const MailboxLetter& l) { addWindow(new ReadWindow(l))->widget()->setFocus(); });
    addWindow(list)->widget()->setFocus();
}

void MainWindow::openSignOn()
{
    auto* w = new SignOnWindow;
    connect(w, &SignOnWindow::signOnRequested, this, &MainWindow::signOn);
    addWindow(w);
    w->focusPassword();
}

void MainWindow::signOn(const QString& screenName)
{
    service().setSignedOn(true);
    service().log(QStringLiteral("signed-on"), screenName);
    // This runs inside the signal of the very window it closes. That works because delete-on-close
    // defers the deletion until control is back in the event loop. The loop walks a copy of the
    // list, so closing does not disturb it.
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (qobject_cast<SignOnWindow*>(sub->widget()))
            sub->close();
    }
    // Has to follow setSignedOn(), whose flag it shows.
    updateStatus();
    // The folder is read afresh here, and once more by the list that readNewMail() opens.
    if (!service().mailbox().isEmpty()) {
        statusBar()->showMessage(QStringLiteral("You have mail!"), 5000);
        readNewMail();
    }
}

void MainWindow::signOff()
{
    // A sign-off without a sign-on leaves no line in the event log.
    if (!service().signedOn())
        return;
    service().setSignedOn(false);
    service().log(QStringLiteral("signed-off"));
    updateStatus();
}

void MainWindow::closeAll()
{
    // A composition window that holds a letter stays: the letters the companion
    // typed in are there to be sent. Everything else closes.
    int kept = 0;
    // With two composition windows, one of them untouched, and a letter list open, only the
    // written one stays and the log says "kept 1 composition windows".
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        auto* compose = qobject_cast<ComposeWindow*>(sub->widget());
        if (compose && compose->holdsLetter()) {
            ++kept;
            continue;
        }
        sub->close();
    }
    m_area->cascadeSubWindows();
    service().log(
        QStringLiteral("close-all"), QStringLiteral("kept %1 composition windows").arg(kept));
}

void MainWindow::bringForward()
{
    service().log(QStringLiteral("brought-forward"));
    // Only a minimized window is put back to normal; calling showNormal() regardless would shrink
    // a maximized one.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

DocumentWindow* MainWindow::activeDocument() const
{
    // The area reports no active subwindow while another window, such as a dialog, is the active
    // one. currentSubWindow() still names the one last used then. The cast gives null for a letter
    // list or the sign-on form, which have no whole text.
    QMdiSubWindow* sub = m_area->activeSubWindow();
    if (!sub)
        sub = m_area->currentSubWindow();
    return sub ? qobject_cast<DocumentWindow*>(sub->widget()) : nullptr;
}

void MainWindow::updateStatus()
{
    QString version = service().settings().version2 ? QStringLiteral("2.x") : QStringLiteral("1.x");
    statusBar()->showMessage(service().signedOn()
            ? QStringLiteral("Signed on (stand-in client %1)").arg(version)
            : QStringLiteral("Not signed on (stand-in client %1)").arg(version));
}

// The box is the parent, so the filter is deleted along with it.
AnswerKeys::AnswerKeys(QMessageBox* box)
    : QObject(box)
    , m_box(box)
{
}

// Returning true keeps the key from the box's own handling. Shift does not matter, so "y" and "Y"
// both answer, while Ctrl or Alt with the letter goes on to the box. The value given to done() is
// what exec() returns in closeEvent().
bool AnswerKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (key->key() == Qt::Key_Y) {
                m_box->done(QMessageBox::Yes);
                return true;
            }
            if (key->key() == Qt::Key_N) {
                m_box->done(QMessageBox::No);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Exit in the File menu, Close in the system menu and Alt+F4 all arrive here through close().
// exec() holds this call until the box is answered; only Yes accepts the event, and any other
// result leaves the frame open.
void MainWindow::closeEvent(QCloseEvent* event)
{
    service().log(QStringLiteral("open"), QStringLiteral("exit confirmation"));
    QMessageBox box(QMessageBox::Question, QStringLiteral("America Online"),
        QStringLiteral("Are you sure you want to exit America Online?"),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("exitConfirmation"));
    // Enter on the untouched box declines the exit.
    box.setDefaultButton(QMessageBox::No);
    // Y and N answer at once, as the client's own confirmation does (Qt's
    // buttons would take a tenth of a second to animate the press).
    box.installEventFilter(new AnswerKeys(&box));
    if (box.exec() != QMessageBox::Yes) {
        service().log(QStringLiteral("exit-declined"));
        event->ignore();
        return;
    }
    service().log(QStringLiteral("exit"));
    event->accept();
}

// Owned by the main window, so m_main stays valid as long as the filter exists.
KeyWatcher::KeyWatcher(MainWindow* main)
    : QObject(main)
    , m_main(main)
{
}

bool KeyWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    // Each press reaches a window once as the shortcut check and once as the key
    // event (unless a shortcut took it), and then travels through the widgets
    // as the same events again: only what reaches a window is counted. Two
    // presses of one key may carry the same time, so the press is told by the
    // check that comes before its key event, not by its time alone.
    if (!watched->isWindowType())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // For A pressed at time 500, the shortcut check is logged and remembered as 500 and A; the key
    // event with the same pair is then known and not logged again. A key event with no such check
    // before it is logged itself.
    const bool checked = event->type() == QEvent::KeyPress && key->timestamp() == m_checkedTime
        && key->key() == m_checkedKey;
    // Must come after the comparison above, as it overwrites the remembered press. A key event
    // clears it, so one check excuses one key event only.
    m_checkedTime = event->type() == QEvent::ShortcutOverride ? key->timestamp() : ~quint64(0);
    m_checkedKey = event->type() == QEvent::ShortcutOverride ? key->key() : -1;
    // Ctrl+V gives one line, "Ctrl+V", and none for the Ctrl press before it.
    const bool modifierAlone = key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control
        || key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta || key->key() == Qt::Key_AltGr;
    if (!modifierAlone && !checked)
        service().log(QStringLiteral("key"),
            QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText));
    // The client's own meanings act on the key event.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);

    if (key->matches(QKeySequence::Paste)) {
        auto* compose = qobject_cast<ComposeWindow*>(m_main->activeDocument());
        const QString text = QApplication::clipboard()->text();
        // True stops the event here; if it went on, the field would paste the text a second time.
        // Focus outside the composition window falls through to the plain case below.
        if (compose && compose->isAncestorOf(QApplication::focusWidget())
            && compose->pasteIntoFocusedField(text))
            return true;
        QWidget* focus = QApplication::focusWidget();
        service().log(QStringLiteral("paste ") + (focus ? focus->objectName() : QString()), text);
        // The paste is only logged; the focused widget still receives the key and does the
        // pasting.
        return false;
    }
    auto* read = qobject_cast<ReadWindow*>(m_main->activeDocument());
    // activeDocument() can name a letter while the exit confirmation is in front. The second test
    // leaves the keys to that box.
    if (read && QApplication::activeWindow() == m_main) {
        if (key->matches(QKeySequence::SelectAll)) {
            read->selectWholeText();
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            // Copies the stored letter whatever is selected in the view, with its line ends as
            // they are in the file.
            QApplication::clipboard()->setText(read->documentText());
            service().log(QStringLiteral("copy"), read->documentText());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace waol
