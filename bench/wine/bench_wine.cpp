// How long one window question to the running Wine helper takes (the lookup of
// the client's window by its class, its caption, its rectangle), beside the
// floor of the mechanism, a line echoed by a running `cat` through two pipes,
// and beside the peer, a Win32 program started for one question. The last line
// is the ratio of a question to the floor. Then, without and with a window
// manager, an activation of the Win32 window and one keystroke string into it,
// beside the floor of a key (bench/driver/KeyFloor.h) into the same window. Then,
// under openbox, the Win32 stand-in (initialising COM first) started cold and warm,
// alone and through Postlyne's copying, and letters copied into it by Postlyne and
// by the thinnest driver (XTest + XSync + one ping per keystroke string, the
// clipboard set through the same helper) in alternating rounds; the last line also
// carries that ratio.
#include "KeyFloor.h"
#include "WinePrefix.h"
#include "XServer.h"

#include "client/ClientDriver.h"
#include "client/CopytoAol.h"
#include "config/Settings.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/wine/ClientWindowSystem.h"
#include "platform/wine/HelperConnection.h"
#include "store/LetterFiles.h"
#include "store/MailState.h"

#include <X11/keysym.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double since(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

struct ClientFigures {
    const char* name;
    bool ok = false;
    double activateMs = 0;
    double keysMs = 0;
    double floorMs = 0;
};

ClientFigures clientFigures(
    XServer::WindowManager wm, const char* name, const QString& program, const QString& prefix)
{
    ClientFigures f { name };
    XServer server;
    QString why;
    if (!server.start(wm, &why))
        return f;
    {
        platform::wine::ClientWindowSystem ws;
        KeyFloor floor;
        if (ws.startProgram(program) == 0) {
            const platform::WindowHandle frame
                = ws.waitForWindow(QStringLiteral("AOL Frame"), 20000);
            const QString caption = ws.windowText(frame, platform::CaptionLimit);
            const platform::wine::Reply x11 = ws.wine()->ask(
                platform::wine::protocol::Command::X11, { QString::number(frame) });
            f.ok = frame && ws.activate(caption) == platform::Activation::Done
                && floor.open(x11.value().toULong());
            std::vector<double> activateMs, keysMs, floorMs;
            for (int i = 0; f.ok && i < 100; ++i) {
                QElapsedTimer t;
                t.start();
                ws.activate(caption);
                activateMs.push_back(since(t));
                t.start();
                ws.sendKeys(QStringLiteral("x"));
                keysMs.push_back(since(t));
                floorMs.push_back(floor.type('x'));
            }
            if (f.ok) {
                f.activateMs = median(activateMs);
                f.keysMs = median(keysMs);
                f.floorMs = median(floorMs);
            }
        }
    }
    winetest::endPrefix(prefix);
    server.stop();
    return f;
}

// ---- The client's start, and the copying of letters, under openbox.

int countLines(const QString& log, const QString& prefix)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        n += line.startsWith(prefix.toUtf8());
    return n;
}

// Waits until the client's log has `count` lines that start with `prefix`; the
// milliseconds on `clock` then, or a negative value after 120 s.
double awaitLog(const QString& log, const QString& prefix, int count, const QElapsedTimer& clock)
{
    while (countLines(log, prefix) < count) {
        if (clock.elapsed() > 120000)
            return -1;
        QThread::msleep(5);
    }
    return since(clock);
}

// The client's process as its X11 window names it.
qint64 clientPid(platform::wine::ClientWindowSystem& ws)
{
    const platform::WindowHandle frame = ws.findWindow(QStringLiteral("AOL Frame"));
    const QString x11
        = ws.wine()
              ->ask(platform::wine::protocol::Command::X11, { QString::number(frame) })
              .value();
    QProcess xprop;
    xprop.start(
        QStringLiteral("xprop"), { QStringLiteral("-id"), x11, QStringLiteral("_NET_WM_PID") });
    xprop.waitForFinished(5000);
    return QString::fromLatin1(xprop.readAllStandardOutput())
        .section(QLatin1Char('='), 1)
        .trimmed()
        .toLongLong();
}

void endClient(platform::wine::ClientWindowSystem& ws)
{
    if (const qint64 pid = clientPid(ws); pid > 0)
        QProcess::execute(QStringLiteral("kill"), { QStringLiteral("-9"), QString::number(pid) });
    while (ws.findWindow(QStringLiteral("AOL Frame")))
        QThread::msleep(20);
}

// Queues `count` plain letters as write windows 0.. of the mail state.
QVector<store::LetterRecord> queueLetters(int count, int first)
{
    store::WriteInfo.clear();
    QVector<store::LetterRecord> letters;
    for (int i = 0; i < count; ++i) {
        store::LetterRecord letter;
        letter.Date = QStringLiteral("12/22/2026 9:30:00 AM");
        letter.To = QStringLiteral("friend%1@example.com").arg(first + i);
        letter.CC = i % 2 ? QStringLiteral("cc%1@example.com").arg(i) : QString();
        letter.Subject = QStringLiteral("Letter number %1").arg(first + i);
        letter.Body = QStringLiteral("Dear friend,\r\nthis is letter %1.\r\nRegards,\r\nJo\r\n")
                          .arg(first + i);
        store::WriteInfoRecord info;
        info.Dirty = false;
        info.QueueFile = store::archiveFile(store::queueFileName(i));
        QFile file(info.QueueFile);
        file.open(QIODevice::WriteOnly);
        file.write(store::letterFileBytes(letter, store::LetterLayout::WriteWindow));
        store::WriteInfo << info;
        letters << letter;
    }
    store::WriteWindowUpper = count - 1;
    store::QueueCounter = count - 1;
    return letters;
}

// The thinnest driver of a letter: XTest + XSync + one ping per keystroke string,
// the clipboard set through the same helper, nothing activated or looked up.
bool floorLetter(
    KeyFloor& floor, platform::wine::WineWindowSystem& wine, const store::LetterRecord& l)
{
    bool ok = floor.press(XK_m, true) >= 0;
    const QString fields[] = { l.To, l.CC, l.Subject };
    for (const QString& field : fields) {
        ok = ok && wine.ask(platform::wine::protocol::Command::Put, { field }).ok();
        ok = ok && floor.press(XK_v, true) >= 0 && floor.press(XK_Tab) >= 0;
    }
    ok = ok && wine.ask(platform::wine::protocol::Command::Put, { l.Body }).ok();
    return ok && floor.press(XK_v, true) >= 0;
}

struct StartFigures {
    bool ok = false;
    double coldAloneMs = 0, coldPostlyneMs = 0, warmAloneMs = 0, warmPostlyneMs = 0;
    double postlyneLetterMs = 0, floorLetterMs = 0;
    int letters = 0;
};

// `program` is the Win32 stand-in installed in `prefix`.
StartFigures sessionFigures(const QString& prefix, const QString& programDir, int rounds)
{
    StartFigures f;
    XServer server;
    QString why;
    if (!server.start(XServer::WindowManager::Openbox, &why))
        return f;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("events.log"));
    QDir().mkpath(dir.filePath(QStringLiteral("service/mailbox")));
    QDir().mkpath(dir.filePath(QStringLiteral("service/outbox")));
    qputenv("WAOL_SERVICE_DIR", dir.filePath(QStringLiteral("service")).toLocal8Bit());
    qputenv("WAOL_EVENT_LOG", log.toLocal8Bit());
    qputenv("WAOL_COM_FIRST", "1");
    const QString program = programDir + QStringLiteral("waol.exe");
    config::resetSettingsState();
    store::resetMailState();
    config::User.ArchivePath = dir.path() + QLatin1Char('/');
    config::User.ProgramPath = programDir;
    platform::setClientProgramLocator([program] { return program; });
    platform::ScriptedMessageBoxes boxes;
    platform::setMessageBoxes(&boxes);
    {
        platform::wine::ClientWindowSystem ws;
        platform::setWindowSystem(&ws);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), prefix);

        // The client alone: `wine waol.exe` until its window is up (its log's "start").
        auto alone = [&] {
            QFile::remove(log);
            QProcess client;
            client.setProcessEnvironment(env);
            client.setProgram(winetest::wineProgram());
            client.setArguments({ program });
            client.setWorkingDirectory(programDir);
            client.setStandardOutputFile(QProcess::nullDevice());
            client.setStandardErrorFile(QProcess::nullDevice());
            QElapsedTimer clock;
            clock.start();
            client.startDetached();
            return awaitLog(log, QStringLiteral("start "), 1, clock);
        };
        // Through Postlyne: the log-on's copying of one letter, from its start
        // (Postlyne's helper and the client started) until the letter's text
        // has been pasted into the client.
        auto throughPostlyne = [&] {
            QFile::remove(log);
            client::resetClientState();
            queueLetters(1, 0);
            QElapsedTimer clock;
            clock.start();
            const client::CopyResult copy = client::CopytoAol();
            return copy.outcome == client::CopyResult::Copied && boxes.texts().isEmpty()
                ? awaitLog(log, QStringLiteral("paste Text"), 1, clock)
                : -1.0;
        };
        winetest::endPrefix(prefix);
        f.coldAloneMs = alone();
        std::fprintf(stderr, "cold start alone: %.0f ms\n", f.coldAloneMs);
        endClient(ws);
        winetest::endPrefix(prefix);
        f.coldPostlyneMs = throughPostlyne();
        std::fprintf(stderr, "cold start through Postlyne: %.0f ms\n", f.coldPostlyneMs);
        endClient(ws);
        // Warm: Wine's server kept running by Postlyne's helper.
        f.warmAloneMs = alone();
        endClient(ws);
        f.warmPostlyneMs = throughPostlyne();
        std::fprintf(stderr, "warm starts: %.0f ms alone, %.0f ms through Postlyne\n",
            f.warmAloneMs, f.warmPostlyneMs);

        // The copying: letters by Postlyne and by the floor in alternating rounds,
        // into the one client, each letter checked in its log.
        KeyFloor floor;
        const QString x11 = ws.wine()
                                ->ask(platform::wine::protocol::Command::X11,
                                    { QString::number(client::Session.ClientHwnd) })
                                .value();
        f.ok = f.coldAloneMs > 0 && f.coldPostlyneMs > 0 && f.warmAloneMs > 0
            && f.warmPostlyneMs > 0 && floor.open(x11.toULong());
        constexpr int PerRound = 10;
        std::vector<double> postlyneMs, floorMs;
        for (int round = 0; f.ok && round < rounds; ++round) {
            const int before = countLines(log, QStringLiteral("paste Text"));
            queueLetters(PerRound, round * PerRound);
            QElapsedTimer clock;
            clock.start();
            f.ok = client::CopytoAol().outcome == client::CopyResult::Copied
                && boxes.texts().isEmpty();
            postlyneMs.push_back(since(clock) / PerRound);
            const QVector<store::LetterRecord> letters
                = queueLetters(PerRound, 1000 + round * PerRound);
            client::activateClientByTitle();
            clock.start();
            for (const store::LetterRecord& l : letters)
                f.ok = f.ok && floorLetter(floor, *ws.wine(), l);
            floorMs.push_back(since(clock) / PerRound);
            std::fprintf(stderr, "round %d: Postlyne %.1f ms a letter, the floor %.1f ms\n", round,
                postlyneMs.back(), floorMs.back());
            QThread::msleep(200);
            f.ok = f.ok && countLines(log, QStringLiteral("paste Text")) == before + 2 * PerRound;
        }
        if (f.ok) {
            f.postlyneLetterMs = median(postlyneMs);
            f.floorLetterMs = median(floorMs);
            f.letters = rounds * PerRound;
        }
        platform::setWindowSystem(nullptr);
    }
    platform::setMessageBoxes(nullptr);
    platform::setClientProgramLocator(nullptr);
    winetest::endPrefix(prefix);
    server.stop();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int questions = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;

    XServer server;
    QString why;
    if (!server.start(XServer::WindowManager::None, &why)) {
        std::fprintf(stderr, "no X server: %s\n", qPrintable(why));
        return 1;
    }
    const QString prefix = winetest::preparedPrefix(QStringLiteral("win64"), &why);
    if (prefix.isEmpty()) {
        std::fprintf(stderr, "no Wine prefix: %s\n", qPrintable(why));
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    const QString helperExe = platform::wine::helperExecutable(QStringLiteral("x86_64"));
    platform::wine::WineSetup setup = platform::wine::planWineSetup(helperExe, env);
    setup.prefix = prefix;
    platform::wine::HelperConnection helper(setup);
    if (!helper.ask(platform::wine::protocol::Command::Hello).ok()) {
        std::fprintf(stderr, "the helper did not start: %s\n", qPrintable(helper.problem()));
        return 1;
    }

    QProcess cat;
    cat.start(QStringLiteral("cat"), {});
    cat.waitForStarted();

    std::vector<double> askMs, floorMs;
    const QStringList question { QStringLiteral("AOL Frame") };
    for (int i = 0; i < questions; ++i) {
        QElapsedTimer t;
        t.start();
        helper.ask(platform::wine::protocol::Command::Find, question);
        askMs.push_back(since(t));

        t.start();
        cat.write("find\tAOL Frame\n");
        while (!cat.canReadLine())
            cat.waitForReadyRead(1000);
        cat.readLine();
        floorMs.push_back(since(t));
    }

    // The peer: one helper started for one question, as often as it is worth.
    std::vector<double> startMs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        QProcess once;
        once.setProcessEnvironment(setup.environment(env));
        once.start(setup.wine, { helperExe });
        once.write("find\tAOL Frame\n");
        once.closeWriteChannel();
        once.waitForFinished(30000);
        startMs.push_back(since(t));
    }
    cat.closeWriteChannel();
    cat.waitForFinished();

    winetest::endPrefix(prefix);
    server.stop();

    // The client's side of a letter, without and with a window manager: an
    // activation of the client that is active already, and one keystroke string
    // into a Win32 window under Wine, beside its floor (the same key by XTest +
    // XSync + one ping, into the same window), in alternating rounds.
    const QString program = prefix + QStringLiteral("/drive_c/Postlyne Bench/waol.exe");
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile::remove(program);
    QFile::copy(QStringLiteral(POSTLYNE_TEST_FRAMES "/x86_64/testframe.exe"), program);
    platform::setClientProgramLocator([&] { return program; });
    std::vector<ClientFigures> clients;
    for (const auto& [wm, name] : { std::pair { XServer::WindowManager::None, "none" },
             std::pair { XServer::WindowManager::Openbox, "openbox" } }) {
        if (XServer::available(wm))
            clients.push_back(clientFigures(wm, name, program, prefix));
    }

    // The Win32 stand-in, initialising COM first, as a user installs it.
    StartFigures session;
    QString installWhy;
    const QString standIn
        = winetest::installedStandIn(prefix, QStringLiteral(WAOL_WIN32_DIR "/x86_64"), &installWhy);
    if (!standIn.isEmpty() && XServer::available(XServer::WindowManager::Openbox))
        session = sessionFigures(prefix, standIn, 3);

    const double ask = median(askMs), floor = median(floorMs), start = median(startMs);
    std::printf("window question to the running helper: %.3f ms (median of %d; goal 5 ms)\n", ask,
        questions);
    std::printf("floor, a line through a running cat:    %.3f ms\n", floor);
    std::printf("peer, a helper started per question:    %.1f ms\n", start);
    for (const ClientFigures& c : clients) {
        if (!c.ok) {
            std::printf("window manager %s: the Win32 window did not come up\n", c.name);
            continue;
        }
        std::printf("window manager %s: activation of the active Win32 client %.2f ms; one "
                    "keystroke string into it %.2f ms, its floor (XTest + XSync + one ping) "
                    "%.2f ms: %.1fx\n",
            c.name, c.activateMs, c.keysMs, c.floorMs, c.keysMs / c.floorMs);
    }
    if (session.ok) {
        std::printf(
            "the Win32 stand-in's start (COM first), cold: alone %.0f ms to its window, "
            "through Postlyne %.0f ms to its first letter's text (+%.0f ms, goal +1000 ms); "
            "warm: alone %.0f ms, through Postlyne %.0f ms (+%.0f ms)\n",
            session.coldAloneMs, session.coldPostlyneMs,
            session.coldPostlyneMs - session.coldAloneMs, session.warmAloneMs,
            session.warmPostlyneMs, session.warmPostlyneMs - session.warmAloneMs);
        std::printf("copying into the Win32 stand-in under openbox, %d letters each, alternating: "
                    "Postlyne %.1f ms a letter, the thinnest driver %.1f ms: %.2fx (goal 1.05x)\n",
            session.letters, session.postlyneLetterMs, session.floorLetterMs,
            session.postlyneLetterMs / session.floorLetterMs);
    } else {
        std::printf(
            "the Win32 stand-in's start and copying: not measured %s\n", qPrintable(installWhy));
    }
    if (session.ok)
        std::printf("ratio of a window question to the floor: %.1fx; of a letter copied into the "
                    "Win32 stand-in to the thinnest driver: %.2fx\n",
            ask / floor, session.postlyneLetterMs / session.floorLetterMs);
    else
        std::printf("ratio of a window question to the floor: %.1fx\n", ask / floor);
    std::fflush(stdout);
    std::_Exit(0);
}
