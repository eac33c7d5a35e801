// Start-up to the idle main window with the letter files an earlier run left, beside
// the same program with an empty archive directory, in the same rounds.
//
//   bench_startup [--rounds N] PROGRAM [BEFORE_PROGRAM]
//
// The archives: empty; 99 leftover incoming letters, 99 next-session letters and 10
// queue files; 999 + 999 + 99 of them; and the same 999 + 999 + 99 with the incoming
// letters numbered from 001, so that every one of them moves. Each run starts the real
// program on a fresh copy of its archive with POSTLYNE_QUIT_WHEN_IDLE, under an X server
// of the benchmark's own (Qt's offscreen platform when there is no Xvfb), and takes the
// time from the start to the line that says the main window is idle. The rounds run
// every program on every archive in turn; the figures are medians. The last line gives
// the program's start-up with 999 + 999 + 99 leftovers over its empty start, as they are
// and with every incoming letter to be renumbered.
#include "XServer.h"

#include "config/Settings.h"
#include "store/LetterFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Archive {
    const char* label;
    int incoming; // leftover incoming letters, numbered from `firstIncoming` on
    int firstIncoming;
    int nextSession; // letters kept for this session, "~in$n" and "~in$a" in turn
    int queue; // queue files
};

const Archive Empty { "empty archive", 0, 0, 0, 0 };
const Archive Tenth { "99 + 99 + 10", 99, 0, 99, 10 };
const Archive Full { "999 + 999 + 99", 999, 0, 999, 99 };
const Archive FullMoving { "999 + 999 + 99, incoming from 001", 999, 1, 999, 99 };
const Archive* const Archives[] = { &Empty, &Tenth, &Full, &FullMoving };

// A letter of everyday size: four header lines and a dozen lines of text.
store::LetterRecord letterNumber(int n, const char* kind)
{
    store::LetterRecord letter;
    letter.Subject = QStringLiteral("Letter %1").arg(n);
    letter.Date = QStringLiteral("Mon, Mar 4, 1996 9:12 AM");
    letter.From = QStringLiteral("Sender %1").arg(n);
    letter.To = QStringLiteral("someone%1@example.com").arg(n);
    QStringList lines;
    for (int line = 0; line < 12; ++line)
        lines << QStringLiteral("Line %1 of %2 letter %3, with a few ordinary words in it.")
                     .arg(line)
                     .arg(QLatin1String(kind))
                     .arg(n);
    letter.Body = lines.join(QStringLiteral("\r\n"));
    return letter;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The letter files of `archive` in `directory`, written by the program's own writer.
bool writeLetters(const Archive& archive, const QString& directory)
{
    using store::LetterLayout;
    auto put = [&](const QString& name, const store::LetterRecord& letter, LetterLayout layout) {
        return writeFile(
            directory + QLatin1Char('/') + name, store::letterFileBytes(letter, layout));
    };
    for (int n = 0; n < archive.incoming; ++n) {
        if (!put(store::incomingFileName(archive.firstIncoming + n), letterNumber(n, "an incoming"),
                LetterLayout::ReadWindow))
            return false;
    }
    for (int n = 0; n < archive.nextSession; ++n) {
        const auto kind
            = n % 2 ? store::NextSessionKind::Archived : store::NextSessionKind::NotArchived;
        if (!put(store::nextSessionFileName(kind, n), letterNumber(n, "a kept"),
                LetterLayout::ReadWindow))
            return false;
    }
    for (int n = 0; n < archive.queue; ++n) {
        if (!put(store::queueFileName(n), letterNumber(n, "a queued"), LetterLayout::WriteWindow))
            return false;
    }
    return true;
}

bool copyFiles(const QString& from, const QString& to)
{
    const QStringList names = QDir(from).entryList(QDir::Files);
    for (const QString& name : names) {
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

// One start of `program` on a fresh copy of `letters`: its settings, its archive
// directory and the client directory with "waol.exe". Seconds to the idle main window,
// or a negative number when the program did not get there.
double startOnce(const QString& program, const QString& letters, const QString& platform)
{
    QTemporaryDir run;
    for (const char* sub : { "config", "archive", "client" })
        QDir(run.path()).mkpath(QLatin1String(sub));
    // The settings file is named after the program.
    const QString settings = QStringLiteral("config/%1.ini").arg(QFileInfo(program).baseName());
    if (!writeFile(run.filePath(QStringLiteral("client/waol.exe")), QByteArray())
        || !writeFile(run.filePath(settings),
            QStringLiteral("[Users]\nScreenName1=Guest\n[Guest]\nprogram path=%1/client\n"
                           "archive path=%1/archive\nincoming archive=inmail.txt\n"
                           "outgoing archive=outmail.txt\nOnline Buttons= 0\n"
                           "maximum archive size=30000\narchive incoming=true\n"
                           "archive outgoing=true\nauto logon=false\nwaol20= 0\n")
                .arg(run.path())
                .toUtf8())
        || !copyFiles(letters, run.filePath(QStringLiteral("archive"))))
        return -1;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("POSTLYNE_CONFIG_DIR"), run.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("POSTLYNE_QUIT_WHEN_IDLE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess postlyne;
    postlyne.setProcessEnvironment(env);
    postlyne.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    postlyne.start(program, { QStringLiteral("Guest") });
    QByteArray said;
    while (!said.contains('\n') && postlyne.waitForReadyRead(60000))
        said += postlyne.readAllStandardOutput();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!postlyne.waitForFinished(60000))
        postlyne.kill();
    return said.startsWith("postlyne: idle main window\n") ? seconds : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int rounds = 5;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--rounds")) {
        rounds = std::max(1, arguments.at(1).toInt());
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty() || arguments.size() > 2) {
        std::fprintf(stderr, "usage: bench_startup [--rounds N] PROGRAM [BEFORE_PROGRAM]\n");
        return 2;
    }
    struct Program {
        QString name;
        QString path;
    };
    std::vector<Program> programs { { QStringLiteral("postlyne"), arguments.at(0) } };
    if (arguments.size() == 2)
        programs.push_back({ QStringLiteral("before"), arguments.at(1) });
    for (const Program& program : programs) {
        if (!QFileInfo(program.path).isExecutable()) {
            std::fprintf(
                stderr, "startup benchmark: %s is not a program\n", qPrintable(program.path));
            return 1;
        }
    }

    XServer server;
    QString platform = QStringLiteral("offscreen");
    QString where = QStringLiteral("Qt's offscreen platform (no Xvfb)");
    QString why;
    if (XServer::available(XServer::WindowManager::None)
        && server.start(XServer::WindowManager::None, &why)) {
        platform = QStringLiteral("xcb");
        where = QStringLiteral("an Xvfb of its own (%1), no window manager").arg(server.display());
    }

    // The letter files are written once per archive and copied for every run.
    QTemporaryDir templates;
    config::CurrentScreenName = QStringLiteral("Guest");
    std::map<const Archive*, QString> letters;
    for (const Archive* archive : Archives) {
        const QString dir = templates.filePath(QString::number(letters.size()));
        if (!QDir().mkpath(dir) || !writeLetters(*archive, dir)) {
            std::fprintf(stderr, "startup benchmark: cannot write the letters\n");
            return 1;
        }
        letters[archive] = dir;
    }

    // Once beforehand, so that the first round does not pay for loading the libraries.
    for (const Program& program : programs)
        startOnce(program.path, letters[&Empty], platform);
    std::map<std::pair<QString, const Archive*>, std::vector<double>> times;
    for (int round = 0; round < rounds; ++round) {
        for (const Archive* archive : Archives) {
            for (const Program& program : programs) {
                const double seconds = startOnce(program.path, letters[archive], platform);
                if (seconds < 0) {
                    std::fprintf(stderr,
                        "startup benchmark: %s did not reach its idle main window "
                        "with the %s\n",
                        qPrintable(program.path), archive->label);
                    return 1;
                }
                times[{ program.name, archive }].push_back(seconds);
            }
        }
    }

    std::printf("start-up to the idle main window, medians of %d interleaved rounds, under %s\n",
        rounds, qPrintable(where));
    std::printf("leftovers: incoming + next-session + queue files; cost: the time over the empty "
                "start\n");
    std::printf("%-36s", "archive");
    for (const Program& program : programs)
        std::printf("  %10s  %7s", qPrintable(program.name), "ratio");
    std::printf("\n");
    auto at = [&](const Program& program, const Archive* archive) {
        return median(times[{ program.name, archive }]);
    };
    for (const Archive* archive : Archives) {
        std::printf("%-36s", archive->label);
        for (const Program& program : programs)
            std::printf("  %9.3fs  %6.2fx", at(program, archive),
                at(program, archive) / at(program, &Empty));
        std::printf("\n");
    }
    for (const Program& program : programs) {
        const double tenth = at(program, &Tenth) - at(program, &Empty);
        const double full = at(program, &Full) - at(program, &Empty);
        std::printf("%s: 999 + 999 + 99 leftovers cost %.3f s, 99 + 99 + 10 cost %.3f s: %.1fx\n",
            qPrintable(program.name), full, tenth, full / std::max(tenth, 1e-4));
    }
    const Program& postlyne = programs.front();
    std::printf("start-up with 999 + 999 + 99 leftovers / empty start: %.2fx; with every "
                "incoming letter renumbered: %.2fx\n",
        at(postlyne, &Full) / at(postlyne, &Empty),
        at(postlyne, &FullMoving) / at(postlyne, &Empty));
    return 0;
}
