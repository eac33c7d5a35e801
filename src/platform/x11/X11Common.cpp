/*
 * Opens X connections that record protocol errors per thread and a lost server per process, and
 * reads window properties over them. openDisplay installs the handlers that the rest relies on.
 * Errors come in through recordError, which serves two readers: ErrorTrap looks at the latest code
 * after a sync, and requestFailed searches the recent ones by serial. A lost server puts its
 * display into a shared set, which ErrorTrap and readProperty consult through connectionDead.
 */
#include "X11Common.h"

#include <mutex>
#include <set>

#include <poll.h>

namespace platform::x11 {

namespace {

    struct FailedRequest {
        unsigned long serial = 0;
        int errorCode = 0;
    };
    constexpr int RecentErrors = 16;

    // The X errors seen on this thread: Xlib hands them to one handler for the whole
    // process, on the thread that made the failing request.
    struct ErrorRecord {
        int errorCode = 0; // of the innermost ErrorTrap
        FailedRequest recent[RecentErrors];
        int nextRecent = 0;
    };
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
    thread_local ErrorRecord t_errors; // written by recordError and ErrorTrap on its thread

    // The connections whose server went away, which Xlib reports through a callback.
    struct DeadConnections {
        std::mutex mutex;
        std::set<Display*> displays;
    };
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
    DeadConnections g_dead; // written by markDead only, under its mutex

    int recordError(Display*, XErrorEvent* ev)
    {
        t_errors.errorCode = ev->error_code;
        t_errors.recent[t_errors.nextRecent] = { ev->serial, ev->error_code };
        // The slots form a ring: after slot 15 comes (15 + 1) % 16 = 0, so a seventeenth error
        // overwrites the first.
        t_errors.nextRecent = (t_errors.nextRecent + 1) % RecentErrors;
        return 0;
    }

    // Replaces Xlib's default handler, which ends the process; once this one returns, Xlib goes on
    // to the connection's exit handler, markDead.
    int quietIoError(Display*) { return 0; }

    // Called when the server went away. Returning leaves the connection marked as
    // broken; Xlib then fails every call on it instead of ending the process.
    void markDead(Display* dpy, void*)
    {
        std::lock_guard lock(g_dead.mutex);
        g_dead.displays.insert(dpy);
    }

} // namespace

Atoms::Atoms(Display* dpy)
{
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
    // The handlers hold for the whole process, and XInitThreads has to precede the other Xlib
    // calls.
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
    std::lock_guard lock(g_dead.mutex);
    return g_dead.displays.count(dpy) != 0;
}

bool pollDisplay(Display* dpy, int ms)
{
    pollfd fd { ConnectionNumber(dpy), POLLIN, 0 };
    // Sees only bytes on the socket, not events Xlib has already queued, so callers check XPending
    // first, as pump() does. An interrupted poll also gives false.
    return ::poll(&fd, 1, ms) > 0;
}

ErrorTrap::ErrorTrap(Display* dpy)
    : m_dpy(dpy)
    , m_saved(t_errors.errorCode)
{
    // Starting from zero keeps earlier errors out of this trap; the destructor puts the outer
    // trap's code back, so traps must end in reverse order.
    t_errors.errorCode = 0;
}

ErrorTrap::~ErrorTrap() { t_errors.errorCode = m_saved; }

bool ErrorTrap::failed()
{
    if (connectionDead(m_dpy))
        return true;
    // Requests are buffered and their errors arrive late; the round trip brings them in. False
    // keeps the queued events.
    XSync(m_dpy, False);
    return t_errors.errorCode != 0 || connectionDead(m_dpy);
}

int ErrorTrap::errorCode() const { return t_errors.errorCode; }

bool requestFailed(unsigned long serial, int errorCode)
{
    // Finds an error only once it has been read from the connection. Unused slots hold code 0 and
    // so match no real error code.
    for (const FailedRequest& r : t_errors.recent) {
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
        // Xlib hands out format 32 items as longs: where a long has 8 bytes, 3 items make 24
        // bytes, not 12.
        qsizetype size = format == 32 ? qsizetype(count * sizeof(long))
            : format == 16            ? qsizetype(count * sizeof(short))
                                      : qsizetype(count);
        bytes = QByteArray(reinterpret_cast<const char*>(data), size);
        XFree(data);
    }
    // An existing but empty property gives true with no bytes, which convert() takes as the end of
    // a piecewise transfer.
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
