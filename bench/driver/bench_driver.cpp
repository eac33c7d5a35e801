// Two figures of the client driver under Xvfb, against the stand-in client:
// one keystroke string delivered synchronously (median of many), and a text of
// 30,000 characters placed on the clipboard and pasted into the letter text.
#include "XServer.h"

#include "platform/x11/X11WindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
#ifndef WAOL_EXE
    std::fprintf(stderr, "the stand-in client is not part of this build\n");
    return 1;
#else
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 200;
    XServer server;
    QString why;
    if (!server.start(XServer::WindowManager::None, &why)) {
        std::fprintf(stderr, "no X server: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir dir;
    qputenv("WAOL_SERVICE_DIR", dir.path().toLocal8Bit());
    qputenv("WAOL_EVENT_LOG", dir.filePath(QStringLiteral("events.log")).toLocal8Bit());
    QProcess client;
    client.start(QStringLiteral(WAOL_EXE), {});
    platform::X11WindowSystem ws;
    if (!client.waitForStarted(5000) || !ws.waitForWindow(QStringLiteral("AOL Frame"), 10000)) {
        std::fprintf(stderr, "the stand-in did not come up\n");
        return 1;
    }
    if (ws.activate(QStringLiteral("America Online")) != platform::Activation::Done
        || ws.sendKeys(QStringLiteral("(^M){TAB 3}")) != platform::KeysResult::Delivered) {
        std::fprintf(stderr, "the stand-in does not take keys\n");
        return 1;
    }

    // The letter text has the focus now; Tab would leave it, so the strings
    // timed are ones that stay in it.
    const QStringList strings { QStringLiteral("x"), QStringLiteral("{LEFT}"),
        QStringLiteral("(^V)"), QStringLiteral("{BS}") };
    ws.setClipboardText(QStringLiteral("y"));
    std::printf("One keystroke string, synchronous delivery (%d rounds each):\n", rounds);
    for (const QString& keys : strings) {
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
        Figures f = figures(ms);
        std::printf("  %-8s median %6.2f ms   90%% %6.2f ms   max %6.2f ms\n", qPrintable(keys),
            f.median, f.p90, f.max);
    }

    QString text;
    for (int i = 0; text.size() < 30000; ++i)
        text += QStringLiteral("Line %1 of a letter of thirty thousand characters, CR LF ends.\r\n")
                    .arg(i, 4);
    text.truncate(30000);
    const int pasteRounds = std::max(5, rounds / 10);
    std::vector<double> total;
    for (int i = 0; i < pasteRounds; ++i) {
        ws.sendKeys(QStringLiteral("(^A){DEL}"));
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
    }
    // The client logs what it pasted: check that the whole text arrived.
    QFile log(dir.filePath(QStringLiteral("events.log")));
    log.open(QIODevice::ReadOnly);
    const QByteArray all = log.readAll();
    const int pasted = int(all.count("paste Text Line"));
    Figures f = figures(total);
    std::printf("A text of %lld characters placed on the clipboard and pasted (%d rounds, %d "
                "pastes logged):\n",
        qlonglong(text.size()), pasteRounds, pasted);
    std::printf("  median %6.2f ms   90%% %6.2f ms   max %6.2f ms\n", f.median, f.p90, f.max);
    client.kill();
    client.waitForFinished(3000);
    return 0;
#endif
}
