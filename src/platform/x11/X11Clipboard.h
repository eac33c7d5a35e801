#pragma once

#include <QByteArray>

#include <memory>

// The clipboard's owner side. It runs on a thread of its own with an X
// connection of its own, so that it answers a paste at any moment: while the
// driver waits for the target to handle a "(^V)", and while Postlyne's own user
// interface thread is blocked in Qt's clipboard. A driver that owned the
// clipboard on its user-interface connection stalled a Qt target for seconds.
namespace platform::x11 {

class ClipboardServer {
public:
    ClipboardServer();
    ~ClipboardServer();

    // Opens the connection and starts the thread; false without a display.
    bool start();
    bool running() const;
    // Takes the clipboard over with this UTF-8 text; returns once the server
    // owns it (or failed to).
    bool own(const QByteArray& utf8);
    // Gives the clipboard up and forgets the text; true when the clipboard was
    // the server's until then.
    bool release();
    // The X window that owns the clipboard while the server serves it.
    unsigned long window() const;
    // The text while the server still owns the clipboard.
    bool ownedText(QByteArray& utf8) const;
    // How many times the program that owns `window` has taken a text from the
    // server so far. Only that program's takings count: a clipboard manager, or
    // the compositor that copies every new text over to Wayland, takes each text
    // at once and would otherwise pass for the paste. 0 counts every program.
    quint64 timesTaken(unsigned long window = 0) const;
    // Waits up to timeoutMs until a text has been taken more than `times` times
    // (by the program that owns `window`, as timesTaken counts).
    bool awaitTaken(quint64 times, int timeoutMs, unsigned long window = 0);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace platform::x11
