// The on-line session against a client program under Xvfb, once without a window
// manager and once under openbox:
//  1. CopytoAol with N queued letters (To, CC, Subject, a text of a few lines,
//     every fifth with an attachment): milliseconds per letter, on average and
//     for the letters with and without an attachment; every letter is checked in
//     the client's event log, line by line;
//  2. a capture as "&Copy" runs it (the panel's placement, then GetMail) of a
//     letter the client shows, until "Document saved to disk!": median and worst.
// The last line is the copying's ratio to its goal (30 ms a letter without a
// window manager, 40 ms under openbox): at most 1 meets it.
//
// The client is one parameter: --client=qt (the Qt stand-in, the default),
// --client=win64 or --client=win32 (the Win32 stand-in under Wine, installed in
// a 64-bit or a 32-bit prefix), or --program-path=DIR for another directory
// holding "waol.exe" (the "program path" setting). It is started by the copying
// itself, as at a first log-on, and is expected to take its service directory,
// event log and version from WAOL_SERVICE_DIR, WAOL_EVENT_LOG and WAOL_VERSION
// and to write the stand-in's event log (tools/waol/README.md).
//
// Usage: bench_session [--client=qt|win64|win32 | --program-path=DIR]
//                      [--wm=none|openbox] [letters] [captures]
#include "WinePrefix.h"
#include "XServer.h"

#include "client/ClientDriver.h"
#include "client/CopytoAol.h"
#include "client/GetMail.h"
#include "client/Logon.h"
#include "client/SessionWindows.h"
#include "config/Settings.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "mailtext/ReadLetter.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/WindowSystem.h"
#include "platform/wine/ClientWindowSystem.h"
#include "store/Incoming.h"
#include "store/LetterFiles.h"
#include "store/MailState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The client under test: where its program file lies.
struct ClientProgram {
    QString name;
    QString programPath; // ends in "/"
};

// The client's program directory, ending in "/": the build's Qt stand-in, or the
// Win32 stand-in copied into drive C of the benchmark's Wine prefix.
QString installClient(const QString& client, QString* why)
{
    if (client == QLatin1String("qt"))
        return QStringLiteral(WAOL_DIR) + QLatin1Char('/');
    const bool win32 = client == QLatin1String("win32");
    const QString build = QStringLiteral(WAOL_WIN32_DIR "/")
        + (win32 ? QStringLiteral("i686") : QStringLiteral("x86_64"));
    const QString prefix
        = winetest::preparedPrefix(win32 ? QStringLiteral("win32") : QStringLiteral("win64"), why);
    return prefix.isEmpty() ? QString() : winetest::installedStandIn(prefix, build, why);
}

struct Setup {
    XServer::WindowManager windowManager;
    const char* name;
    double goalMs; // per letter
};

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool waitForEvent(const QString& log, const QString& line, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (readLines(log).contains(line))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The event log's way of writing a text on one line.
QString escaped(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    out.replace(QLatin1String("\r"), QLatin1String("\\r"));
    out.replace(QLatin1String("\n"), QLatin1String("\\n"));
    out.replace(QLatin1String("\t"), QLatin1String("\\t"));
    return out;
}

QString exactly(const QString& line)
{
    return QLatin1Char('^') + QRegularExpression::escape(line) + QLatin1Char('$');
}

// The event log lines of one letter typed into a composition window, as patterns:
// every key, every paste with its text, and for an attachment the file dialog and
// the file attached. The dialog's field is the client's own.
QStringList expectedLines(
    const store::LetterRecord& letter, int tabsBeforeAttach, const QString& pastedFile)
{
    QStringList lines { exactly(QStringLiteral("key Ctrl+M")),
        exactly(QStringLiteral("open Compose Mail")) };
    const std::pair<const char*, QString> fields[] = { { "To", letter.To }, { "CC", letter.CC },
        { "Subject", letter.Subject }, { "Text", letter.Body } };
    for (const auto& [name, text] : fields) {
        if (lines.size() > 2)
            lines << exactly(QStringLiteral("key Tab"));
        lines << exactly(QStringLiteral("key Ctrl+V"))
              << exactly(QStringLiteral("paste %1 %2").arg(QLatin1String(name), escaped(text)));
    }
    if (letter.AttachedFile.isEmpty())
        return lines;
    for (int i = 0; i < tabsBeforeAttach; ++i)
        lines << exactly(QStringLiteral("key Tab"));
    lines << exactly(QStringLiteral("key Space")) << exactly(QStringLiteral("open Attach File"))
          << exactly(QStringLiteral("key Ctrl+V"))
          << QStringLiteral("^paste \\S+ ") + QRegularExpression::escape(escaped(pastedFile))
            + QLatin1Char('$')
          << exactly(QStringLiteral("key Return"))
          << exactly(QStringLiteral("attach ") + escaped(letter.AttachedFile));
    return lines;
}

// Compares the client's log from its first composition window on with the
// letters, one by one; empty when every letter arrived exactly.
QString checkLetters(const QStringList& log, const QVector<store::LetterRecord>& letters)
{
    qsizetype at = log.indexOf(QStringLiteral("key Ctrl+M"));
    if (at < 0)
        return QStringLiteral("no composition window was opened");
    for (int n = 0; n < letters.size(); ++n) {
        const QStringList expected = expectedLines(
            letters[n], 1, platform::windowSystem().clientFilePath(letters[n].AttachedFile));
        for (int i = 0; i < expected.size(); ++i, ++at) {
            const QString got = at < log.size() ? log[at] : QStringLiteral("<end of the log>");
            if (!QRegularExpression(expected[i]).match(got).hasMatch())
                return QStringLiteral("letter %1, line %2: \"%3\", expected /%4/")
                    .arg(n)
                    .arg(i)
                    .arg(got.left(120), expected[i].left(120));
        }
    }
    if (at < log.size())
        return QStringLiteral("after the last letter: \"%1\"").arg(log[at].left(120));
    return {};
}

// The window system as it is, timing the letters (each starts with "(^M)") and the
// time spent in the calls that return only when the client has handled the keys.
class TimedWindowSystem : public platform::WindowSystem {
public:
    explicit TimedWindowSystem(platform::WindowSystem& inner)
        : m_inner(inner)
    {
        m_clock.start();
    }
    std::vector<double> letterStarts; // ms
    double waitedMs = 0;

    platform::WindowHandle findWindow(const QString& c) override
    {
        const double from = now();
        const platform::WindowHandle result = m_inner.findWindow(c);
        trace("findWindow", from);
        return result;
    }
    platform::WindowHandle waitForWindow(const QString& c, int ms) override
    {
        return m_inner.waitForWindow(c, ms);
    }
    QString windowText(platform::WindowHandle w, int limit) override
    {
        return m_inner.windowText(w, limit);
    }
    platform::Activation activate(const QString& caption) override
    {
        const double from = now();
        const platform::Activation result = m_inner.activate(caption);
        trace("activate", from);
        return result;
    }
    platform::Activation activateAfterDialog(const QString& caption, int ms) override
    {
        const double from = now();
        const platform::Activation result = m_inner.activateAfterDialog(caption, ms);
        waitedMs += now() - from;
        trace("activateAfterDialog", from);
        return result;
    }
    bool isIconic(platform::WindowHandle w) override
    {
        const double from = now();
        const bool result = m_inner.isIconic(w);
        trace("isIconic", from);
        return result;
    }
    bool windowRect(platform::WindowHandle w, platform::WindowRect& r) override
    {
        const double from = now();
        const bool result = m_inner.windowRect(w, r);
        trace("windowRect", from);
        return result;
    }
    void makeTopmost(QWidget* w) override { m_inner.makeTopmost(w); }
    int startProgram(const QString& path) override { return m_inner.startProgram(path); }
    platform::KeysResult sendKeys(const QString& keys) override
    {
        const double from = now();
        if (keys == QLatin1String("(^M)"))
            letterStarts.push_back(from);
        const platform::KeysResult result = m_inner.sendKeys(keys);
        waitedMs += now() - from;
        trace(keys, from);
        return result;
    }
    void clearClipboard() override
    {
        const double from = now();
        m_inner.clearClipboard();
        trace("clearClipboard", from);
    }
    bool setClipboardText(const QString& text) override
    {
        const double from = now();
        const bool result = m_inner.setClipboardText(text);
        trace("setClipboardText", from);
        return result;
    }
    QString clipboardText() override { return m_inner.clipboardText(); }
    bool clipboardHasText() override { return m_inner.clipboardHasText(); }
    void setCursorPos(int x, int y) override
    {
        const double from = now();
        m_inner.setCursorPos(x, y);
        trace("setCursorPos", from);
    }
    QPoint cursorPos() override { return m_inner.cursorPos(); }
    bool clipCursor(const platform::WindowRect& r) override
    {
        const double from = now();
        const bool result = m_inner.clipCursor(r);
        trace("clipCursor", from);
        return result;
    }
    void releaseCursorClip() override
    {
        const double from = now();
        m_inner.releaseCursorClip();
        trace("releaseCursorClip", from);
    }
    QString clientFilePath(const QString& path) override { return m_inner.clientFilePath(path); }
    double now() const { return msSince(m_clock); }

private:
    // BENCH_SESSION_CALLS=1 writes every call that talks to the client, with its
    // time, to stderr.
    void trace(const QString& what, double from) const
    {
        static const bool on = qEnvironmentVariableIsSet("BENCH_SESSION_CALLS");
        if (on)
            std::fprintf(stderr, "%10.3f %7.3f ms %s\n", from, now() - from, qPrintable(what));
    }

    platform::WindowSystem& m_inner;
    QElapsedTimer m_clock;
};

// The session's window side without windows: the status the capture shows.
class StatusOnly : public client::SessionWindows {
public:
    QString status;
    store::QueueOutcome dirtyMail(int) override { return store::QueueOutcome::GoOn; }
    store::LetterRecord writeWindowLetter(int) override { return {}; }
    void closeWriteWindow(int) override { }
    void openKeptLetter(const store::LetterRecord&) override { }
    void showMainWindow() override { }
    void hideMainWindow() override { }
    void closeReadWindow() override { }
    void enableReadWindowNext() override { }
    void showReadWindow() override { }
    void showPanel() override { }
    void closePanel() override { }
    bool panelIsOpen() override { return true; }
    bool panelIsMinimised() override { return false; }
    QSize panelSizeTwips() override { return { 2280, 960 }; }
    void movePanelTwips(int, int) override { }
    bool panelRect(platform::WindowRect&) override { return false; }
    void setPanelStatus(const QString& text) override { status = text; }
    QString panelStatus() override { return status; }
    void setPanelCapturing(bool) override { }
    void showClientStarting(std::function<void()>) override { }
    void hideClientStarting() override { }
};

struct Figures {
    double perLetterMs = 0;
    double plainMs = 0;
    double attachedMs = 0;
    double worstMs = 0;
    double waitedMs = 0; // per letter, in the calls that wait for the client
};

struct Mailbox {
    QString service;
    QString log;
    QString attachment;
};

Mailbox prepareService(const QTemporaryDir& dir)
{
    Mailbox m { dir.filePath(QStringLiteral("service")), dir.filePath(QStringLiteral("events.log")),
        dir.filePath(QStringLiteral("plan.txt")) };
    QDir().mkpath(m.service + QStringLiteral("/mailbox"));
    QDir().mkpath(m.service + QStringLiteral("/outbox"));
    QFile letter(m.service + QStringLiteral("/mailbox/001.txt"));
    letter.open(QIODevice::WriteOnly);
    QByteArray text = "Subj:\tMinutes\r\nDate:\tTue, Mar 5, 1996 4:40 PM\r\nFrom:\tBob "
                      "Lee\r\nTo:\tJo\r\n\r\n";
    for (int i = 0; i < 60; ++i)
        text += "A line of the minutes of the meeting, number " + QByteArray::number(i) + ".\r\n";
    letter.write(text);
    QFile(m.attachment).open(QIODevice::WriteOnly);
    return m;
}

// Writes the queue and gives back the letters as the copying reads them.
QVector<store::LetterRecord> queueLetters(int letters, const QString& attachment)
{
    QVector<store::LetterRecord> typed;
    for (int i = 0; i < letters; ++i) {
        store::LetterRecord letter;
        letter.Date = QStringLiteral("12/22/2026 9:30:00 AM");
        letter.To = QStringLiteral("friend%1@example.com").arg(i);
        letter.CC = i % 2 ? QStringLiteral("cc%1@example.com").arg(i) : QString();
        letter.Subject = QStringLiteral("Letter number %1").arg(i);
        letter.Body
            = QStringLiteral("Dear friend,\r\nthis is letter %1 of the queue.\r\nRegards,\r\nJo")
                  .arg(i);
        letter.AttachedFile = i % 5 == 4 ? attachment : QString();
        store::WriteInfoRecord info;
        info.Dirty = false;
        info.QueueFile = store::archiveFile(store::queueFileName(i));
        info.AttachedFile = letter.AttachedFile;
        QFile file(info.QueueFile);
        file.open(QIODevice::WriteOnly);
        file.write(store::letterFileBytes(letter, store::LetterLayout::WriteWindow));
        file.close();
        store::WriteInfo << info;
        mailtext::readLetterFile(info.QueueFile, mailtext::LetterSource::OwnQueueFile);
        typed << store::CurrentLetter;
    }
    store::WriteWindowUpper = letters - 1;
    store::QueueCounter = letters - 1;
    return typed;
}

Figures letterFigures(const TimedWindowSystem& timed, double endMs,
    const QVector<store::LetterRecord>& letters, double copyStartMs)
{
    Figures f;
    std::vector<double> plain, attached;
    const std::vector<double>& starts = timed.letterStarts;
    for (size_t i = 0; i < starts.size(); ++i) {
        // The first letter also carries what the copying does before its first key.
        const double from = i == 0 ? copyStartMs : starts[i];
        const double to = i + 1 < starts.size() ? starts[i + 1] : endMs;
        (letters[int(i)].AttachedFile.isEmpty() ? plain : attached).push_back(to - from);
        f.worstMs = std::max(f.worstMs, to - from);
    }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return v.empty() ? 0.0 : sum / double(v.size());
    };
    f.perLetterMs = (endMs - copyStartMs) / double(letters.size());
    f.waitedMs = timed.waitedMs / double(letters.size());
    f.plainMs = mean(plain);
    f.attachedMs = mean(attached);
    return f;
}

// One run against a fresh X server and a fresh client; false when anything went
// wrong, with the reason printed.
bool runSession(const ClientProgram& program, const Setup& setup, int letterCount, int captures,
    Figures& figures)
{
    XServer server;
    QString why;
    if (!server.start(setup.windowManager, &why)) {
        std::fprintf(stderr, "no X server: %s\n", qPrintable(why));
        return false;
    }
    QTemporaryDir dir;
    const Mailbox mailbox = prepareService(dir);
    qputenv("WAOL_SERVICE_DIR", mailbox.service.toLocal8Bit());
    qputenv("WAOL_EVENT_LOG", mailbox.log.toLocal8Bit());
    qputenv("WAOL_VERSION", "1.x");

    platform::wine::ClientWindowSystem desktop;
    TimedWindowSystem timed(desktop);
    platform::setWindowSystem(&timed);
    platform::ScriptedMessageBoxes boxes;
    platform::setMessageBoxes(&boxes);
    StatusOnly windows;
    client::setSessionWindows(&windows);
    config::resetSettingsState();
    store::resetMailState();
    client::resetClientState();
    config::CurrentScreenName = QStringLiteral("Jo Writer");
    config::User.ArchivePath = dir.path() + QLatin1Char('/');
    config::User.ProgramPath = program.programPath;
    platform::setClientProgramLocator(
        [] { return config::User.ProgramPath + client::ClientProgramName; });
    const QVector<store::LetterRecord> letters = queueLetters(letterCount, mailbox.attachment);

    auto finish = [&](bool ok) {
        platform::setWindowSystem(nullptr);
        platform::setMessageBoxes(nullptr);
        client::setSessionWindows(nullptr);
        return ok;
    };

    // The client is started by the copying itself, as at a first log-on; the
    // start is timed apart from the letters.
    QElapsedTimer clock;
    clock.start();
    if (!client::ActivateAol().active()) {
        std::fprintf(stderr, "%s: the client did not come up\n", setup.name);
        return finish(false);
    }
    const double startMs = msSince(clock);
    timed.letterStarts.clear();
    timed.waitedMs = 0;
    const double copyStart = timed.now();
    client::CopytoAol();
    const double copyEnd = timed.now();
    if (!boxes.texts().isEmpty()) {
        std::fprintf(stderr, "%s: the copying reported: %s\n", setup.name,
            qPrintable(boxes.texts().join(QLatin1String(" | "))));
        return finish(false);
    }
    // The client writes its log as it handles the keys; the last ones are read
    // once it has had a moment.
    QThread::msleep(100);
    const QString mismatch = checkLetters(readLines(mailbox.log), letters);
    if (qEnvironmentVariableIsSet("BENCH_SESSION_EVENTS"))
        QFile::copy(mailbox.log,
            qEnvironmentVariable("BENCH_SESSION_EVENTS") + QLatin1Char('.')
                + QLatin1String(setup.name));
    if (!mismatch.isEmpty()) {
        std::fprintf(stderr, "%s: the letters did not arrive exactly: %s\n", setup.name,
            qPrintable(mismatch));
        return finish(false);
    }
    figures = letterFigures(timed, copyEnd, letters, copyStart);
    const auto attached = std::count_if(letters.begin(), letters.end(),
        [](const store::LetterRecord& l) { return !l.AttachedFile.isEmpty(); });
    std::printf("window manager %s: client start %.0f ms; CopytoAol, %d letters (%d with an "
                "attachment), every "
                "one arrived exactly: %.1f ms a letter (without an attachment %.1f ms, with one "
                "%.1f ms, worst %.1f ms); %.1f ms of it a letter in the calls that return when the "
                "client has handled the keys\n",
        setup.name, startMs, letterCount, int(attached), figures.perLetterMs, figures.plainMs,
        figures.attachedMs, figures.worstMs, figures.waitedMs);

    // Captures of an open letter: sign on, open the mailbox and the letter.
    platform::WindowSystem& ws = platform::windowSystem();
    client::ActivateAol(client::StartClient::Never);
    client::activateClientByTitle();
    ws.sendKeys(QStringLiteral("(%WC)"));
    ws.sendKeys(QStringLiteral("(%G{ENTER})"));
    ws.sendKeys(QStringLiteral("{ENTER}"));
    if (!waitForEvent(mailbox.log, QStringLiteral("open New Mail"), 10000)) {
        std::fprintf(stderr, "%s: the client did not sign on\n", setup.name);
        return finish(false);
    }
    ws.sendKeys(QStringLiteral("{ENTER}"));
    if (!waitForEvent(mailbox.log, QStringLiteral("open Minutes"), 10000)) {
        std::fprintf(stderr, "%s: the client did not open the letter\n", setup.name);
        return finish(false);
    }
    std::vector<double> ms;
    for (int i = 0; i < captures; ++i) {
        store::Batch.IncomingUpper = -1;
        clock.restart();
        client::placePanel();
        QPointer<client::Capture> capture = client::GetMail();
        while (capture && capture->running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ms.push_back(msSince(clock));
        if (windows.status != client::SavedText) {
            std::fprintf(stderr, "%s: capture %d ended with \"%s\"\n", setup.name, i,
                qPrintable(windows.status));
            return finish(false);
        }
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty())
        std::printf("window manager %s: capture from Copy to \"Document saved to disk!\", %d "
                    "times, %lld bytes: "
                    "median %.1f ms, worst %.1f ms\n",
            setup.name, captures, QFile(store::incomingPath(0)).size(), ms[ms.size() / 2],
            ms.back());
    client::logOff();
    return finish(true);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString clientKind = QStringLiteral("qt");
    QString programPath;
    QString onlyWm;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--client=")))
            clientKind = arg.mid(9);
        else if (arg.startsWith(QLatin1String("--program-path=")))
            programPath = arg.mid(15);
        else if (arg.startsWith(QLatin1String("--wm=")))
            onlyWm = arg.mid(5);
        else
            numbers.push_back(std::max(0, arg.toInt()));
    }
    const int letters = std::max(5, numbers.size() > 0 ? numbers[0] : 50);
    const int captures = numbers.size() > 1 ? numbers[1] : 10;
    QString why;
    if (programPath.isEmpty())
        programPath = installClient(clientKind, &why);
    else
        clientKind = programPath;
    if (programPath.isEmpty()) {
        std::printf("copying: no client: %s\n", qPrintable(why));
        return 1;
    }
    if (!programPath.endsWith(QLatin1Char('/')))
        programPath += QLatin1Char('/');
    const ClientProgram program { clientKind, programPath };

    const Setup setups[] = { { XServer::WindowManager::None, "none", 30 },
        { XServer::WindowManager::Openbox, "openbox", 40 } };
    double ratio = 0;
    QStringList parts;
    for (const Setup& setup : setups) {
        if (!onlyWm.isEmpty() && onlyWm != QLatin1String(setup.name))
            continue;
        if (!XServer::available(setup.windowManager)) {
            std::printf("window manager %s: not installed, skipped\n", setup.name);
            continue;
        }
        Figures f;
        if (!runSession(program, setup, letters, captures, f)) {
            std::printf("copying into %s: failed with the window manager %s (see above)\n",
                qPrintable(program.name), setup.name);
            std::fflush(stdout);
            std::_Exit(1);
        }
        ratio = std::max(ratio, f.perLetterMs / setup.goalMs);
        parts << QStringLiteral("window manager %1 %2 of %3 ms")
                     .arg(QLatin1String(setup.name))
                     .arg(f.perLetterMs, 0, 'f', 1)
                     .arg(setup.goalMs, 0, 'f', 0);
    }
    std::printf("copying a letter into %s: %s: ratio to the goal %.2f\n", qPrintable(program.name),
        qPrintable(parts.join(QLatin1String(", "))), ratio);
    std::fflush(stdout);
    std::_Exit(0);
}
