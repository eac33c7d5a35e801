/*
 * Opens X connections whose errors and loss become values the caller can ask for, and reads window
 * properties over them. The handlers installed by openDisplay() write each X error to per-thread
 * state, which ErrorTrap and requestFailed() read, and each lost connection to a set shared by all
 * threads, which connectionDead() reads. An error arrives only once the server's replies are read,
 * so ErrorTrap::failed() synchronises before it looks.
 */
#include "X11Common.h"

#include <mutex>
#include <set>

#include <poll.h>

namespace platform::x11 {

namespace {

    thread_local int t_errorCode = 0;

    struct FailedRequest {
        unsigned long serial = 0;
        int errorCode = 0;
    };
    // The seventeenth error overwrites the oldest, so a serial must be asked about before that
    // many have followed it.
    constexpr int RecentErrors = 16;
    thread_local FailedRequest t_recent[RecentErrors];
    thread_local int t_nextRecent = 0;

    std::mutex g_deadMutex;
    std::set<Display*> g_dead;

    int recordError(Display*, XErrorEvent* ev)
    {
        t_errorCode = ev->error_code;
        t_recent[t_nextRecent] = { ev->serial, ev->error_code };
        t_nextRecent = (t_nextRecent + 1) % RecentErrors;
        return 0;
    }

    int quietIoError(Display*) { return 0; }

    // Called when the server went away. Returning leaves the connection marked as
    // broken; Xlib then fails every call on it instead of ending the process.
    void markDead(Display* dpy, void*)
    {
        // Connections on different threads can break at the same time, hence the lock.
        std::lock_guard lock(g_deadMutex);
        g_dead.insert(dpy);
    }

} // namespace

Atoms::Atoms(Display* dpy)
{
    // False makes the server create a name it does not know yet, so a missing atom is not reported
    // as 0.
    auto a = [dpy](const char* name) { return XInternAtom(dpy, name, False); };
    clipboard = a("CLIPBOARD");
    targets = a("TARGETS");
    timestamp = a("TIMESTAMP");
    utf8String = a("UTF8_STRING");
    textPlainUtf8 = a("text/plain;charset=utf-8");
    text = a("TEXT");
    incr = a("INCR");
    postlyneTime = a("_POSTLYNE_TIME");
    postlyneSelection = a("_POSTLYNE_SELECTION");
    wmState = a("WM_STATE");
    wmProtocols = a("WM_PROTOCOLS");
    wmName = a("WM_NAME");
    netWmName = a("_NET_WM_NAME");
    netWmPing = a("_NET_WM_PING");
    netActiveWindow = a("_NET_ACTIVE_WINDOW");
    netSupportingWmCheck = a("_NET_SUPPORTING_WM_CHECK");
    netWmState = a("_NET_WM_STATE");
    netWmStateHidden = a("_NET_WM_STATE_HIDDEN");
    netFrameExtents = a("_NET_FRAME_EXTENTS");
    netWmPid = a("_NET_WM_PID");
    wmClass = a("WM_CLASS");
}

Display* openDisplay()
{
    static std::once_flag once;
    // XInitThreads() has to come before any other Xlib call, and both handlers are process-wide,
    // so one setup serves every connection.
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(recordError);
        XSetIOErrorHandler(quietIoError);
    });
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy)
        XSetIOErrorExitHandler(dpy, markDead, nullptr);
    return dpy;
}

bool connectionDead(Display* dpy)
{
    std::lock_guard lock(g_deadMutex);
    return g_dead.count(dpy) != 0;
}

bool pollDisplay(Display* dpy, int ms)
{
    // Sees only bytes still in the socket: events Xlib has already queued do not wake it, so drain
    // XPending() first, as pump() does.
    pollfd fd { ConnectionNumber(dpy), POLLIN, 0 };
    return ::poll(&fd, 1, ms) > 0;
}

ErrorTrap::ErrorTrap(Display* dpy)
    : m_dpy(dpy)
    , m_saved(t_errorCode)
{
    t_errorCode = 0;
}

// Gives an enclosing trap its own code back, so traps can nest.
ErrorTrap::~ErrorTrap() { t_errorCode = m_saved; }

bool ErrorTrap::failed()
{
    if (connectionDead(m_dpy))
        return true;
    XSync(m_dpy, False);
    // Asked again because XSync() itself may discover the loss.
    return t_errorCode != 0 || connectionDead(m_dpy);
}

int ErrorTrap::errorCode() const { return t_errorCode; }

bool requestFailed(unsigned long serial, int errorCode)
{
    for (const FailedRequest& r : t_recent) {
        if (r.serial == serial && r.errorCode == errorCode)
            return true;
    }
    return false;
}

bool readProperty(Display* dpy, Window w, Atom property, Atom& type, int& format, QByteArray& bytes,
    bool deleteAfter)
{
    bytes.clear();
    type = 0;
    format = 0;
    if (!w || connectionDead(dpy))
        return false;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(dpy, w, property, 0, 0x1fffffff, deleteAfter ? True : False,
        AnyPropertyType, &type, &format, &count, &after, &data);
    if (status != Success || connectionDead(dpy)) {
        type = 0;
        return false;
    }
    if (data) {
        // Xlib stores 32-bit items in longs: with 8-byte longs, 3 items take 24 bytes, not 12.
        qsizetype size = format == 32 ? qsizetype(count * sizeof(long))
            : format == 16            ? qsizetype(count * sizeof(short))
                                      : qsizetype(count);
        bytes = QByteArray(reinterpret_cast<const char*>(data), size);
        XFree(data);
    }
    // A missing property also reports Success, but with type 0. An existing empty one returns true
    // with no bytes, which convert() takes as the end of a text sent in pieces.
    return type != 0;
}

QVector<long> readLongs(Display* dpy, Window w, Atom property)
{
    Atom type;
    int format;
    QByteArray bytes;
    QVector<long> out;
    if (!readProperty(dpy, w, property, type, format, bytes) || format != 32)
        return out;
    const long* p = reinterpret_cast<const long*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size() / qsizetype(sizeof(long)); ++i)
        out.append(p[i]);
    return out;
}

} // namespace platform::x11
