#pragma once

#include "platform/WindowSystem.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Bringing up a client that is not running: Postlyne's side made ready (under Wine
// its helper, and with it Wine's server), the program started unless the one
// Postlyne started earlier still runs, and then a wait for its captioned window,
// driven by a timer, while Postlyne's windows stay alive and the user may cancel.
// A start under a cold Wine server takes seconds; a program that ends before its
// window appears is reported at once, with how it ended.
namespace client {

class ClientStart : public QObject {
    Q_OBJECT
public:
    enum class State {
        Preparing, // Postlyne's side of the client is coming up
        Ending, // the copy Postlyne started last is still on its way out
        Waiting, // the program runs, its window has not appeared yet
        Up, // window() is the client's window
        NotStarted, // the program could not be started
        Ended, // the program ended before its window appeared
        TimedOut,
        Cancelled, // by the user, or because Postlyne is closing
    };

    // How often the window is looked for.
    static constexpr int PassMs = 50;
    // A client that is there already gets this long to take over from the copy
    // just started, which then ends.
    static constexpr int HandoverMs = 5000;
    // The note "Starting the client..." appears only for a start that takes longer.
    static constexpr int NoteAfterMs = 700;

    // `program` is the client's program file, for the start and for the messages.
    // `lastCameUp`: the window of the copy Postlyne started last came up (so a copy
    // of it that still runs is closing, not starting).
    ClientStart(const QString& program, bool lastCameUp);

    // Runs the whole start, showing the note and waiting in an event loop of its
    // own until it is over, as a modal dialog does; returns the end state.
    State run();
    void cancel();

    State state() const { return m_state; }
    platform::WindowHandle window() const { return m_window; }
    // For the user: why it did not come up (empty when it did, or was cancelled).
    QString problem() const { return m_problem; }

signals:
    void finished();

private:
    void pass();
    void keepWaiting();
    void startProgram();
    void startNow();
    void finish(State state, const QString& problem = {});

    QString m_program;
    bool m_lastCameUp;
    State m_state = State::Preparing;
    platform::WindowHandle m_window = 0;
    // A client window that was there before the start: the new copy hands over to it.
    platform::WindowHandle m_before = 0;
    QString m_problem;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

inline const QString StartingClientText = QStringLiteral("Starting the client...");

} // namespace client
