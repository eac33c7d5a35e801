// The X11 key player against the stand-in client under Xvfb, beside its floor:
//  1. one keystroke string delivered synchronously by Postlyne, and the same key
//     by XTest + XSync + one ping (KeyFloor.h), in alternating rounds; every
//     string of Postlyne's is checked in the client's event log at once, so that
//     a key handled after the call returned shows as "late";
//  2. other strings, and a text of 30,000 characters placed on the clipboard and
//     pasted, for reference.
// The last line is the ratio of the keystroke string to its floor.
#include "KeyFloor.h"
#include "XServer.h"

#include "platform/x11/X11WindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double median;
    double p90;
    double max;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    return { at(0.5), at(0.9), ms.back() };
}

double since(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The lines the client has added to its event log since the last call.
class LogTail {
public:
    explicit LogTail(const QString& path)
        : m_file(path)
    {
    }
    QStringList newLines()
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
            return {};
        m_pending += m_file.readAll();
        const qsizetype end = m_pending.lastIndexOf('\n');
        if (end < 0)
            return {};
        QStringList lines = QString::fromUtf8(m_pending.left(end)).split(QLatin1Char('\n'));
        m_pending.remove(0, end + 1);
        return lines;
    }

private:
    QFile m_file;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
#ifndef WAOL_EXE
    std::fprintf(stderr, "the stand-in client is not part of this build\n");
    return 1;
#else
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 300;
    XServer server;
    QString why;
    if (!server.start(XServer::WindowManager::None, &why)) {
        std::fprintf(stderr, "no X server: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("events.log"));
    qputenv("WAOL_SERVICE_DIR", dir.path().toLocal8Bit());
    qputenv("WAOL_EVENT_LOG", logPath.toLocal8Bit());
    QProcess client;
    client.start(QStringLiteral(WAOL_EXE), {});
    platform::X11WindowSystem ws;
    const platform::WindowHandle window
        = client.waitForStarted(5000) ? ws.waitForWindow(QStringLiteral("AOL Frame"), 10000) : 0;
    if (!window) {
        std::fprintf(stderr, "the stand-in did not come up\n");
        return 1;
    }
    if (ws.activate(QStringLiteral("America Online")) != platform::Activation::Done
        || ws.sendKeys(QStringLiteral("(^M){TAB 3}")) != platform::KeysResult::Delivered) {
        std::fprintf(stderr, "the stand-in does not take keys\n");
        return 1;
    }
    KeyFloor floor;
    if (!floor.open(window)) {
        std::fprintf(stderr, "no second connection for the floor\n");
        return 1;
    }
    LogTail log(logPath);
    log.newLines();

    // The letter text has the focus now; Tab would leave it, so the strings
    // timed are ones that stay in it. "x" and Backspace take turns, so that
    // the text stays short.
    struct Key {
        QString keys;
        char floorKey;
        QString logged;
    };
    const Key keys[] = { { QStringLiteral("x"), 'x', QStringLiteral("key X") },
        { QStringLiteral("{BS}"), '\b', QStringLiteral("key Backspace") } };
    std::vector<double> ours, floors;
    int late = 0;
    for (int i = 0; i < rounds; ++i) {
        for (const Key& key : keys) {
            const double floorMs = floor.type(key.floorKey);
            log.newLines();
            QElapsedTimer t;
            t.start();
            if (ws.sendKeys(key.keys) != platform::KeysResult::Delivered || floorMs < 0) {
                std::fprintf(stderr, "%s was not delivered\n", qPrintable(key.keys));
                return 1;
            }
            ours.push_back(since(t));
            floors.push_back(floorMs);
            if (!log.newLines().contains(key.logged))
                ++late;
        }
    }
    const Figures o = figures(ours);
    const Figures f = figures(floors);
    std::printf("One keystroke string (\"x\" and \"{BS}\" in turn, %d rounds each):\n", rounds);
    std::printf("  Postlyne's sendKeys   median %6.3f ms   90%% %6.3f ms   max %6.2f ms   %d "
                "handled late\n",
        o.median, o.p90, o.max, late);
    std::printf("  XTest + XSync + ping  median %6.3f ms   90%% %6.3f ms   max %6.2f ms\n",
        f.median, f.p90, f.max);

    ws.setClipboardText(QStringLiteral("y"));
    for (const QString& keys : { QStringLiteral("{LEFT}"), QStringLiteral("(^V)") }) {
        std::vector<double> ms;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            if (ws.sendKeys(keys) != platform::KeysResult::Delivered) {
                std::fprintf(stderr, "%s was not delivered\n", qPrintable(keys));
                return 1;
            }
            ms.push_back(since(t));
        }
        const Figures k = figures(ms);
        std::printf("  %-20s  median %6.3f ms   90%% %6.3f ms   max %6.2f ms\n", qPrintable(keys),
            k.median, k.p90, k.max);
    }

    QString text;
    for (int i = 0; text.size() < 30000; ++i)
        text += QStringLiteral("Line %1 of a letter of thirty thousand characters, CR LF ends.\r\n")
                    .arg(i, 4);
    text.truncate(30000);
    const int pasteRounds = std::max(5, rounds / 10);
    std::vector<double> total;
    int pasted = 0;
    for (int i = 0; i < pasteRounds; ++i) {
        ws.sendKeys(QStringLiteral("(^A){DEL}"));
        log.newLines();
        QElapsedTimer t;
        t.start();
        ws.clearClipboard();
        bool placed = ws.setClipboardText(text);
        platform::KeysResult r = ws.sendKeys(QStringLiteral("(^V)"));
        double took = since(t);
        if (!placed || r != platform::KeysResult::Delivered) {
            std::fprintf(stderr, "the paste failed\n");
            return 1;
        }
        total.push_back(took);
        for (const QString& line : log.newLines())
            pasted += line.startsWith(QLatin1String("paste Text Line")) ? 1 : 0;
    }
    const Figures p = figures(total);
    std::printf("A text of %lld characters placed on the clipboard and pasted (%d rounds, %d "
                "pastes logged at once):\n",
        qlonglong(text.size()), pasteRounds, pasted);
    std::printf("  median %6.2f ms   90%% %6.2f ms   max %6.2f ms\n", p.median, p.p90, p.max);

    client.kill();
    client.waitForFinished(3000);
    std::printf("keystroke string: %.3f ms, floor %.3f ms: ratio %.2f (goal 3)\n", o.median,
        f.median, o.median / f.median);
    return late == 0 ? 0 : 1;
#endif
}
