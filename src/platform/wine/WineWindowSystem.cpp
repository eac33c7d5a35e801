#include "WineWindowSystem.h"

#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "platform/x11/X11WindowSystem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace platform::wine {

using protocol::Command;

namespace {

    QString handleText(WindowHandle window) { return QString::number(window); }

    WindowHandle handleOf(const QString& text) { return text.toULongLong(); }

} // namespace

WineWindowSystem::WineWindowSystem(X11WindowSystem& x11, const WineSetup& setup)
    : m_x11(x11)
    , m_setup(setup)
    , m_helper(setup)
{
}

Reply WineWindowSystem::query(Command command, const QStringList& arguments)
{
    Reply reply = m_helper.ask(command, arguments);
    if (reply.status == Reply::Failed && m_helper.takeRestartsStoppedNotice())
        message(m_helper.problem(), ProblemTitle, Icon::Warning);
    return reply;
}

WindowHandle WineWindowSystem::findWindow(const QString& windowClass)
{
    Reply r = query(Command::Find, { windowClass });
    return r.ok() ? handleOf(r.value()) : 0;
}

WindowHandle WineWindowSystem::waitForWindow(const QString& windowClass, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (bool firstLook = true;; firstLook = false) {
        // A window that is not shown yet, or has no X11 window yet, cannot be
        // activated by its caption.
        WindowHandle w = findWindow(windowClass);
        if (w && !windowText(w, CaptionLimit).isEmpty()) {
            Reply x = query(Command::X11, { handleText(w) });
            Reply shown = query(Command::Visible, { handleText(w) });
            if (x.ok() && handleOf(x.value()) != 0 && shown.ok()
                && shown.value() == QLatin1String("1")) {
                // A window that is there at once was there before the start: the
                // program just started is a second copy, which Wine takes a good
                // half second to bring up. What it does then (bring the running
                // copy forward) is done before the caller types into the client.
                if (firstLook)
                    awaitStartedProgram(clock, timeoutMs);
                return w;
            }
        }
        if (clock.elapsed() >= timeoutMs)
            return 0;
        QThread::msleep(20);
    }
}

void WineWindowSystem::awaitStartedProgram(const QElapsedTimer& clock, int timeoutMs)
{
    while (m_started && m_started->running() && clock.elapsed() < timeoutMs)
        QThread::msleep(20);
}

QString WineWindowSystem::windowText(WindowHandle window, int limit)
{
    if (!window || limit <= 1)
        return {};
    Reply r = query(Command::Text, { handleText(window) });
    return r.ok() ? cutCaption(r.value(), limit) : QString();
}

Activation WineWindowSystem::activate(const QString& caption)
{
    WindowHandle x11Window = 0;
    return activate(caption, x11Window);
}

Activation WineWindowSystem::activate(const QString& caption, WindowHandle& x11Window)
{
    if (caption.isEmpty())
        return Activation::NoSuchCaption;
    // The client is activated before nearly every keystroke string and keeps
    // the focus in between: then one question to the X server does instead of
    // two to the helper, which would keep Wine busy beside the client.
    if (m_activated && m_activated->caption == caption
        && m_x11.stillActive(m_activated->x11Window, m_activated->changes)) {
        x11Window = m_activated->x11Window;
        return Activation::Done;
    }
    m_activated.reset();
    Reply r = query(Command::Match, { caption, QString::number(CaptionLimit) });
    if (r.status == Reply::None)
        return Activation::NoSuchCaption;
    x11Window = handleOf(r.value(1));
    if (!r.ok() || x11Window == 0)
        return Activation::Failed;
    // Watched from before the activation, so that a change made meanwhile is seen.
    const quint64 changes = m_x11.watchActivated(x11Window);
    // Without a window manager, Wine hands the keys to its own foreground
    // window whichever of its X11 windows has the focus, so the client is made
    // the foreground window inside the prefix as well.
    query(Command::Foreground, { r.value(0) });
    const Activation result = m_x11.activateWindow(x11Window);
    if (result == Activation::Done)
        m_activated = Activated { caption, x11Window, changes };
    return result;
}

Activation WineWindowSystem::activateAfterDialog(const QString& caption, int timeoutMs)
{
    // The dialog is one of Wine's X11 windows: its leaving the screen is X11's to
    // see. The client's window is found and activated as activate() does it.
    if (caption.isEmpty())
        return Activation::NoSuchCaption;
    Reply r = query(Command::Match, { caption, QString::number(CaptionLimit) });
    if (r.status == Reply::None)
        return Activation::NoSuchCaption;
    if (!r.ok() || !m_x11.awaitLastKeysWindowGone(handleOf(r.value(1)), timeoutMs))
        return Activation::Failed;
    WindowHandle x11Window = 0;
    const Activation result = activate(caption, x11Window);
    if (result != Activation::Done)
        return result;
    return m_x11.awaitHandled(x11Window) ? Activation::Done : Activation::Failed;
}

bool WineWindowSystem::isIconic(WindowHandle window)
{
    if (!window)
        return false;
    Reply r = query(Command::Iconic, { handleText(window) });
    return r.ok() && r.value() == QLatin1String("1");
}

bool WineWindowSystem::windowRect(WindowHandle window, WindowRect& rect)
{
    if (!window)
        return false;
    Reply r = query(Command::Rect, { handleText(window) });
    if (!r.ok() || r.values.size() != 4)
        return false;
    rect = { r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt(), r.value(3).toInt() };
    return true;
}

void WineWindowSystem::makeTopmost(QWidget* window) { m_x11.makeTopmost(window); }

void WineWindowSystem::placeOwnWindow(QWidget* window, QPoint topLeft)
{
    m_x11.placeOwnWindow(window, topLeft);
}

int WineWindowSystem::startProgram(const QString& path)
{
    QFileInfo program(path);
    ProgramRun::Failure failure;
    if (!program.exists() || program.isDir()) {
        failure = ProgramRun::checkProgramFile(path);
    } else if (!m_setup.ok()) {
        failure = { ErrPathFileAccess, m_setup.problem };
    } else {
        // The helper first: it finds the client's window once it is up, and Wine
        // makes a prefix that does not exist yet while starting it.
        system().setBusyCursor(true);
        m_helper.retryStart();
        const bool helperRuns = m_helper.ensureRunning();
        system().setBusyCursor(false);
        if (!helperRuns) {
            failure = { ErrPathFileAccess, m_helper.problem() };
        } else {
            // `wine` runs as long as the client does (its start.exe waits for it), so
            // its end is the client's, and its error output is Wine's about the client.
            std::unique_ptr<ProgramRun> run = ProgramRun::start(m_setup.wine,
                { program.absoluteFilePath() }, program.absolutePath(),
                m_setup.environment(QProcessEnvironment::systemEnvironment()), path, failure);
            if (run)
                m_started = std::move(run);
        }
    }
    m_startProblem = failure.problem;
    return failure.error;
}

StartedProgram WineWindowSystem::startedProgram() { return stateOf(m_started.get()); }

int WineWindowSystem::startLimitMs()
{
    // A prefix that Wine still has to make takes as long as the helper may take.
    return m_setup.prefixExists ? ColdStartLimitMs : HelperConnection::NewPrefixTimeoutMs;
}

bool WineWindowSystem::prepareClient() { return !m_setup.ok() || !m_helper.stillStarting(); }

KeysResult WineWindowSystem::sendKeys(const QString& keys) { return m_x11.sendKeys(keys); }

void WineWindowSystem::clearClipboard() { query(Command::Clear); }

bool WineWindowSystem::setClipboardText(const QString& text)
{
    return query(Command::Put, { text }).ok();
}

QString WineWindowSystem::clipboardText()
{
    Reply r = query(Command::Get);
    return r.ok() ? r.value() : QString();
}

bool WineWindowSystem::clipboardHasText()
{
    Reply r = query(Command::Has);
    return r.ok() && r.value() == QLatin1String("1");
}

void WineWindowSystem::setCursorPos(int x, int y) { m_x11.setCursorPos(x, y); }

QPoint WineWindowSystem::cursorPos() { return m_x11.cursorPos(); }

bool WineWindowSystem::clipCursor(const WindowRect& rect) { return m_x11.clipCursor(rect); }

void WineWindowSystem::releaseCursorClip() { m_x11.releaseCursorClip(); }

QString WineWindowSystem::clientFilePath(const QString& path)
{
    Reply r = query(Command::DosPath, { QFileInfo(path).absoluteFilePath() });
    return r.ok() ? r.value() : path;
}

} // namespace platform::wine
