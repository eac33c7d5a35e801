#include "ClientStart.h"

#include "ClientDriver.h"
#include "SessionWindows.h"

#include <QEventLoop>

#include <cstdio>

namespace client {

using platform::StartedProgram;
using platform::windowSystem;

namespace {

    QString quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

    // Wine's last words about a client that ended go to Postlyne's standard error,
    // where the desktop session keeps them.
    void logEnd(const QString& problem, const QStringList& errorLines)
    {
        std::fprintf(stderr, "postlyne: %s\n", qPrintable(problem));
        for (const QString& line : errorLines)
            std::fprintf(stderr, "postlyne:   %s\n", qPrintable(line));
    }

} // namespace

ClientStart::ClientStart(const QString& program, bool lastCameUp)
    : m_program(program)
    , m_lastCameUp(lastCameUp)
{
    m_timer.setInterval(PassMs);
    connect(&m_timer, &QTimer::timeout, this, &ClientStart::pass);
}

ClientStart::State ClientStart::run()
{
    m_clock.start();
    pass();
    if (m_timer.isActive()) {
        bool noteShown = false;
        QTimer note;
        note.setSingleShot(true);
        connect(&note, &QTimer::timeout, this, [this, &noteShown] {
            noteShown = true;
            sessionWindows().showClientStarting([this] { cancel(); });
        });
        note.start(NoteAfterMs);
        QEventLoop loop;
        connect(this, &ClientStart::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop also ends when Postlyne is closing: the start is given up.
        if (m_timer.isActive())
            finish(State::Cancelled);
        if (noteShown)
            sessionWindows().hideClientStarting();
    }
    return m_state;
}

void ClientStart::cancel()
{
    if (m_timer.isActive())
        finish(State::Cancelled);
}

void ClientStart::finish(State state, const QString& problem)
{
    m_timer.stop();
    m_state = state;
    m_problem = problem;
    emit finished();
}

void ClientStart::startProgram()
{
    // A copy that Postlyne started and that still runs is never started twice:
    // one still coming up (from an earlier log-on that gave up) or still showing
    // its window is waited for; one whose window has gone is let end first (a
    // log-on right after a log-off).
    platform::WindowSystem& ws = windowSystem();
    if (ws.startedProgram().state != StartedProgram::State::Running) {
        startNow();
        return;
    }
    m_state = m_lastCameUp && !ws.findWindow(ClientWindowClass) ? State::Ending : State::Waiting;
}

void ClientStart::startNow()
{
    platform::WindowSystem& ws = windowSystem();
    m_before = ws.findWindow(ClientWindowClass);
    if (ws.startProgram(m_program) != 0) {
        const QString why = ws.startProblem();
        finish(State::NotStarted,
            why.isEmpty() ? QStringLiteral("The client program %1 could not be started.")
                                .arg(quoted(m_program))
                          : why);
        return;
    }
    m_state = State::Waiting;
}

void ClientStart::keepWaiting()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void ClientStart::pass()
{
    platform::WindowSystem& ws = windowSystem();
    const int limit = ws.startLimitMs();
    if (m_state == State::Preparing) {
        // Made ready without blocking, so that a prefix Wine still has to make
        // leaves the windows alive; a side that never gets ready lets the start
        // say why.
        if (!ws.prepareClient() && m_clock.elapsed() <= limit) {
            keepWaiting();
            return;
        }
        startProgram();
    }
    if (m_state == State::Ending) {
        if (ws.startedProgram().state == StartedProgram::State::Running
            && m_clock.elapsed() <= HandoverMs) {
            keepWaiting();
            return;
        }
        startNow();
    }
    if (m_state != State::Waiting)
        return;

    const StartedProgram program = ws.startedProgram();
    const bool ended = program.state == StartedProgram::State::Ended;
    if (m_before) {
        // The new copy hands the start over to the one that runs, and ends.
        if (ended || m_clock.elapsed() > HandoverMs) {
            m_window = m_before;
            finish(State::Up);
        } else {
            keepWaiting();
        }
        return;
    }
    if (const platform::WindowHandle window = ws.waitForWindow(ClientWindowClass, 0)) {
        m_window = window;
        finish(State::Up);
        return;
    }
    if (ended) {
        const QString problem
            = QStringLiteral("The client program %1 %2 before its window appeared.")
                  .arg(quoted(m_program), program.howEnded);
        logEnd(problem, program.lastErrorLines);
        finish(State::Ended, problem);
        return;
    }
    if (m_clock.elapsed() > limit) {
        finish(State::TimedOut,
            QStringLiteral("The client program %1 has not shown its window in %2 seconds. It is "
                           "still starting; try Logon again in a moment.")
                .arg(quoted(m_program))
                .arg(limit / 1000));
        return;
    }
    keepWaiting();
}

} // namespace client
