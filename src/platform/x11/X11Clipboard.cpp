/*
 * Owns the X11 clipboard for one text and hands it to the programs that paste it, from a thread
 * with its own X connection. own() and release() leave a numbered command under the mutex, wake
 * the thread through a pipe and wait until that number is reported done. Once the thread runs, it
 * makes the X requests until the destructor has joined it. Requests for the text are counted, in
 * all and by program, which is how timesTaken() and awaitTaken() follow a paste. The mutex guards
 * what both sides use.
 */
#include "X11Clipboard.h"

#include "X11Common.h"

#include <X11/Xlib-xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform::x11 {

namespace {

    // A paste of a text larger than one request, handed out in pieces (the
    // clipboard's INCR protocol): each piece follows the requestor's deletion of the
    // previous one.
    struct Transfer {
        Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        QByteArray data;
        // Bytes already handed out. When it reaches the size of the data, the next piece is empty
        // and closes the transfer.
        qsizetype offset = 0;
        bool finished = false; // the empty closing piece has been written
        // Renewed with each piece; dropStaleTransfers() goes by it.
        std::chrono::steady_clock::time_point lastActivity;
    };

} // namespace

struct ClipboardServer::Impl {
    Display* dpy = nullptr;
    Window win = 0;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;
    Atoms atoms;

    mutable std::mutex mutex;
    std::condition_variable changed;
    // Requests from the driver's thread, served in the server's thread.
    enum class Command { Idle, Own, Release, Quit };
    // A single slot, not a queue: a new command replaces one that the thread has not yet picked
    // up.
    Command command = Command::Idle;
    QByteArray pending;
    // request() raises this number and the thread copies it to doneSerial when the command is
    // carried out. A caller holding 5 is served once doneSerial is 5 or more.
    quint64 commandSerial = 0;
    quint64 doneSerial = 0;
    // Holds the result of a release as well as that of an own.
    bool lastOwnOk = false;

    // Owned by the server's thread; `text` and `owned` are also read under the mutex.
    QByteArray text;
    bool owned = false;
    Time ownedSince = CurrentTime;
    std::vector<Transfer> transfers;
    // The most bytes written to a property at once; a longer text goes out in pieces.
    qsizetype chunk = 0;
    // Under the mutex: how often a text was taken, in all and by each program
    // (the base of the resource ids its windows get).
    quint64 taken = 0;
    std::unordered_map<unsigned long, quint64> takenByClient;
    unsigned long resourceMask = 0;

    // Clears the bits a client chooses itself. With mask 0x1fffff, window 0x2400007 gives
    // 0x2400000, the same for all windows of that program.
    unsigned long clientOf(unsigned long window) const { return window & ~resourceMask; }

    // Call with the mutex held. Window 0 asks for the total, and a program that took nothing gives
    // 0.
    quint64 takenBy(unsigned long window) const
    {
        if (!window)
            return taken;
        auto it = takenByClient.find(clientOf(window));
        return it == takenByClient.end() ? 0 : it->second;
    }

    void wake()
    {
        char c = 1;
        // The result can be ignored: if the pipe is full, bytes are waiting in it and the thread
        // wakes anyway.
        [[maybe_unused]] ssize_t n = ::write(wakeWrite, &c, 1);
    }

    // Relies on the window having PropertyChangeMask selected, as start() does. After a second
    // without an answer, or on a dead connection, it falls back to CurrentTime.
    Time serverTime()
    {
        // A zero-length append changes nothing but yields a PropertyNotify that
        // carries the server's current time, which the ownership must be stamped with.
        XChangeProperty(dpy, win, atoms.postlyneTime, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XFlush(dpy);
        XEvent ev;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        for (;;) {
            while (XCheckTypedWindowEvent(dpy, win, PropertyNotify, &ev)) {
                if (ev.xproperty.atom == atoms.postlyneTime)
                    return ev.xproperty.time;
            }
            // Events of other kinds stay queued for the main loop.
            if (std::chrono::steady_clock::now() > deadline || connectionDead(dpy))
                return CurrentTime;
            pollDisplay(dpy, 5);
        }
    }

    bool takeOwnership(const QByteArray& utf8)
    {
        Time t = serverTime();
        XSetSelectionOwner(dpy, atoms.clipboard, win, t);
        // XSetSelectionOwner reports no failure, and the server ignores a stamp older than the
        // last change of owner. Only asking back shows whether it worked.
        bool ok = XGetSelectionOwner(dpy, atoms.clipboard) == win;
        // Locked only after the round trips to the server, so that other threads don't wait for
        // them.
        std::lock_guard lock(mutex);
        owned = ok;
        text = ok ? utf8 : QByteArray();
        ownedSince = t;
        return ok;
    }

    bool giveUp()
    {
        // Releasing without this check would take the clipboard from another program that has
        // since claimed it. The result is false in that case.
        const bool ours = XGetSelectionOwner(dpy, atoms.clipboard) == win;
        if (ours)
            XSetSelectionOwner(dpy, atoms.clipboard, 0, CurrentTime);
        XFlush(dpy);
        std::lock_guard lock(mutex);
        owned = false;
        text.clear();
        // A paste still being handed out in pieces is abandoned here.
        transfers.clear();
        return ours;
    }

    // Must follow the writing of the property, since the requestor reads it on this event.
    // Property 0 tells it that the request is refused.
    void notify(const XSelectionRequestEvent& req, Atom property)
    {
        XEvent ev {};
        ev.xselection.type = SelectionNotify;
        ev.xselection.display = dpy;
        ev.xselection.requestor = req.requestor;
        ev.xselection.selection = req.selection;
        ev.xselection.target = req.target;
        ev.xselection.property = property;
        ev.xselection.time = req.time;
        XSendEvent(dpy, req.requestor, False, NoEventMask, &ev);
    }

    // The STRING target is Latin-1. Each UTF-16 unit above 255 becomes '?', so a euro sign gives
    // one and an emoji outside the basic plane gives two.
    QByteArray latin1Of(const QByteArray& utf8)
    {
        QString s = QString::fromUtf8(utf8);
        QByteArray out;
        out.reserve(s.size());
        for (QChar c : s)
            out.append(c.unicode() < 256 ? char(c.unicode()) : '?');
        return out;
    }

    void answer(const XSelectionRequestEvent& req)
    {
        // Old clients may name no property; by convention the target then serves as its name.
        Atom property = req.property ? req.property : req.target;
        QByteArray current;
        bool have;
        {
            // State is copied under the mutex, so the X calls below run without it.
            std::lock_guard lock(mutex);
            have = owned && req.selection == atoms.clipboard;
            current = text;
        }
        if (!have) {
            notify(req, 0);
            return;
        }
        if (req.target == atoms.targets) {
            // Xlib takes format 32 data as an array of longs, even where a long has 64 bits. Atom
            // has that size, and the timestamp and the INCR size below use long for the same
            // reason.
            Atom list[] = { atoms.targets, atoms.timestamp, atoms.utf8String, atoms.textPlainUtf8,
                XA_STRING, atoms.text };
            XChangeProperty(dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(list), int(std::size(list)));
            notify(req, property);
            return;
        }
        if (req.target == atoms.timestamp) {
            long t = long(ownedSince);
            XChangeProperty(dpy, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(&t), 1);
            notify(req, property);
            return;
        }
        Atom type;
        QByteArray data;
        if (req.target == atoms.utf8String || req.target == atoms.text) {
            // TEXT leaves the encoding to the owner, so the reply's type names the one chosen,
            // UTF-8.
            type = atoms.utf8String;
            data = current;
        } else if (req.target == atoms.textPlainUtf8) {
            type = atoms.textPlainUtf8;
            data = current;
        } else if (req.target == XA_STRING) {
            type = XA_STRING;
            data = latin1Of(current);
        } else {
            notify(req, 0);
            return;
        }
        {
            // A transfer in pieces keeps its own copy: from here on the text
            // may be replaced without harm to this paste.
            std::lock_guard lock(mutex);
            // Only requests for the text itself count, not those for the targets or the timestamp.
            // The count rises before the data is written, so a waiter can wake before the
            // requestor has read it.
            ++taken;
            ++takenByClient[clientOf(req.requestor)];
            changed.notify_all();
        }
        if (data.size() <= chunk) {
            XChangeProperty(dpy, req.requestor, property, type, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
            notify(req, property);
            return;
        }
        // Too large for one request: announce the size and hand out pieces.
        XSelectInput(dpy, req.requestor, PropertyChangeMask);
        // Property events were selected first, since the requestor's first deletion, which asks
        // for the first piece, could otherwise be missed.
        long size = long(data.size());
        XChangeProperty(dpy, req.requestor, property, atoms.incr, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&size), 1);
        Transfer t;
        t.requestor = req.requestor;
        t.property = property;
        t.type = type;
        t.data = data;
        t.lastActivity = std::chrono::steady_clock::now();
        transfers.push_back(std::move(t));
        notify(req, property);
    }

    void continueTransfer(const XPropertyEvent& pe)
    {
        // Our own writes to the property also raise events here; only a deletion asks for the next
        // piece.
        if (pe.state != PropertyDelete)
            return;
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->requestor != pe.window || it->property != pe.atom)
                continue;
            // With a chunk of 262144, a text of 600000 bytes goes out as 262144, 262144, 75712 and
            // then 0 bytes.
            qsizetype n = std::min(chunk, it->data.size() - it->offset);
            XChangeProperty(dpy, it->requestor, it->property, it->type, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(it->data.constData() + it->offset), int(n));
            it->offset += n;
            it->lastActivity = std::chrono::steady_clock::now();
            // The empty piece tells the requestor that the text is complete, so only after it is
            // the transfer forgotten. The erase invalidates the iterator, hence the return right
            // after.
            if (n == 0) {
                XSelectInput(dpy, it->requestor, NoEventMask);
                transfers.erase(it);
            }
            return;
        }
    }

    // Forgets requestors that have not asked for a piece in 10 seconds, for instance because they
    // have quit; their copies of the text would otherwise stay.
    void dropStaleTransfers()
    {
        auto now = std::chrono::steady_clock::now();
        std::erase_if(transfers,
            [&](const Transfer& t) { return now - t.lastActivity > std::chrono::seconds(10); });
    }

    void handle(XEvent& ev)
    {
        switch (ev.type) {
        case SelectionRequest:
            answer(ev.xselectionrequest);
            break;
        case SelectionClear:
            // A clear can be stale: giving the clipboard up ourselves sends one
            // too, and it may arrive after the next text has taken it over.
            if (ev.xselectionclear.selection == atoms.clipboard
                && XGetSelectionOwner(dpy, atoms.clipboard) != win) {
                std::lock_guard lock(mutex);
                owned = false;
                text.clear();
                // Also ends awaitTaken(), which stops waiting when the clipboard is lost.
                changed.notify_all();
            }
            break;
        case PropertyNotify:
            continueTransfer(ev.xproperty);
            break;
        default:
            break;
        }
    }

    void run()
    {
        for (;;) {
            Command cmd;
            QByteArray data;
            quint64 serial;
            {
                std::lock_guard lock(mutex);
                cmd = command;
                data = pending;
                serial = commandSerial;
                // Taken and reset under one lock, so that a command runs once and a later one is
                // not wiped out.
                command = Command::Idle;
            }
            if (cmd == Command::Quit)
                break;
            if (cmd == Command::Own || cmd == Command::Release) {
                bool ok = cmd == Command::Own ? takeOwnership(data) : giveUp();
                XFlush(dpy);
                std::lock_guard lock(mutex);
                lastOwnOk = ok;
                doneSerial = serial;
                changed.notify_all();
            }

            // Drained before the poll below: events that Xlib has already read into its queue no
            // longer make the socket readable, and the thread would sleep on them.
            while (!connectionDead(dpy) && XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                handle(ev);
            }
            XFlush(dpy);
            if (connectionDead(dpy)) {
                std::lock_guard lock(mutex);
                owned = false;
                // Ends a wait in request() at once instead of after its two seconds; clearing
                // owned does the same for awaitTaken().
                doneSerial = commandSerial;
                changed.notify_all();
                break;
            }
            dropStaleTransfers();

            // Sleeps until the server or wake() has something. A command left since the check
            // above has its byte in the pipe, so it is not slept through. While transfers are
            // open, the poll returns at least each second so that stale ones are dropped.
            pollfd fds[2] = { { ConnectionNumber(dpy), POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
            ::poll(fds, 2, transfers.empty() ? -1 : 1000);
            if (fds[1].revents & POLLIN) {
                char buf[64];
                // Empties the pipe, which ends only because the read end is non-blocking. Several
                // wakes may merge into one, as there is just one command slot.
                while (::read(wakeRead, buf, sizeof buf) > 0) { }
            }
        }
    }

    // Runs in the caller's thread and waits up to two seconds. A timeout gives false, but the
    // command stays in place and may still be carried out later.
    bool request(Command cmd, const QByteArray& data)
    {
        std::unique_lock lock(mutex);
        command = cmd;
        pending = data;
        quint64 serial = ++commandSerial;
        lock.unlock();
        wake();
        lock.lock();
        // The condition is tested before sleeping, so an answer that came while the mutex was free
        // is not missed.
        bool done
            = changed.wait_for(lock, std::chrono::seconds(2), [&] { return doneSerial >= serial; });
        return done && lastOwnOk;
    }
};

ClipboardServer::ClipboardServer()
    : d(std::make_unique<Impl>())
{
}

ClipboardServer::~ClipboardServer()
{
    if (d->thread.joinable()) {
        {
            std::lock_guard lock(d->mutex);
            d->command = Impl::Command::Quit;
        }
        d->wake();
        // The thread uses the display and the pipe, so it must have ended before either is closed.
        d->thread.join();
    }
    // The connection is left open when the server went away under it: closing a
    // dead Xlib connection is not safe.
    if (d->dpy && !connectionDead(d->dpy))
        XCloseDisplay(d->dpy);
    if (d->wakeRead >= 0)
        ::close(d->wakeRead);
    if (d->wakeWrite >= 0)
        ::close(d->wakeWrite);
}

bool ClipboardServer::start()
{
    // A second call starts nothing and only tells whether the server still works.
    if (d->thread.joinable())
        return running();
    d->dpy = openDisplay();
    if (!d->dpy)
        return false;
    d->atoms = Atoms(d->dpy);
    // Every client's resource ids share their high bits, the mask gives the others.
    d->resourceMask = xcb_get_setup(XGetXCBConnection(d->dpy))->resource_id_mask;
    XSetWindowAttributes attrs {};
    attrs.override_redirect = True;
    attrs.event_mask = PropertyChangeMask;
    // Never mapped, the window only owns the selection and receives the property events that
    // serverTime() needs.
    d->win = XCreateWindow(d->dpy, DefaultRootWindow(d->dpy), -10, -10, 1, 1, 0, CopyFromParent,
        InputOnly, CopyFromParent, CWOverrideRedirect | CWEventMask, &attrs);
    // Gives 0 when the server lacks the extension for big requests. Both limits count units of 4
    // bytes: 65535 units make a chunk of 65535 * 4 - 1024 = 261116 bytes.
    long maxRequest = XExtendedMaxRequestSize(d->dpy);
    if (maxRequest == 0)
        maxRequest = XMaxRequestSize(d->dpy);
    // A piece is kept well below the largest request, and below 256 KB so that
    // Qt's reader, which has a smaller limit of its own, takes it in one go.
    d->chunk = std::min<qsizetype>(qsizetype(maxRequest) * 4 - 1024, 256 * 1024);
    XFlush(d->dpy);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    d->wakeRead = pipeFds[0];
    d->wakeWrite = pipeFds[1];
    // Started last, since run() uses the display, window, atoms, chunk and pipe without further
    // checks.
    d->thread = std::thread([this] { d->run(); });
    return true;
}

bool ClipboardServer::running() const
{
    // The thread stays joinable after run() has ended on a dead connection, so the connection has
    // to be checked too.
    return d->dpy && !connectionDead(d->dpy) && d->thread.joinable();
}

bool ClipboardServer::own(const QByteArray& utf8)
{
    if (!running())
        return false;
    return d->request(Impl::Command::Own, utf8);
}

// Also false when another program had already taken the clipboard.
bool ClipboardServer::release() { return running() && d->request(Impl::Command::Release, {}); }

unsigned long ClipboardServer::window() const { return d->win; }

quint64 ClipboardServer::timesTaken(unsigned long window) const
{
    std::lock_guard lock(d->mutex);
    return d->takenBy(window);
}

// Read timesTaken() before the paste is set off and pass its result: with 3, the wait ends at the
// fourth. It also returns true when the clipboard is lost, so true alone doesn't prove a paste.
bool ClipboardServer::awaitTaken(quint64 times, int timeoutMs, unsigned long window)
{
    std::unique_lock lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return d->takenBy(window) > times || !d->owned; });
}

// Leaves utf8 untouched when the clipboard is not ours.
bool ClipboardServer::ownedText(QByteArray& utf8) const
{
    std::lock_guard lock(d->mutex);
    if (!d->owned)
        return false;
    utf8 = d->text;
    return true;
}

} // namespace platform::x11
