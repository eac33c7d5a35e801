#pragma once

// The program's file sequences as the kill sweeps run them: a small world of real files
// in one directory with the platform's doubles for everything else, the disk and the
// program's state each sequence starts from, and the start-up's file work that follows
// a crash.
#include "FakeWriteWindow.h" // tests/store
#include "Fixture.h" // tests/client: FakeSessionWindows

#include "addresses/AddressLists.h"
#include "archive/Archive.h"
#include "client/Logon.h"
#include "config/Ini.h"
#include "config/StartUp.h"
#include "doubles/KillingFiles.h"
#include "doubles/TestEnvironment.h"
#include "store/Drafts.h"
#include "store/Incoming.h"
#include "store/Queue.h"
#include "store/Recovery.h"
#include "store/SessionEnd.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <vector>

using Disk = QMap<QString, QByteArray>;

inline QString describe(const Disk& disk)
{
    QStringList out;
    for (auto it = disk.cbegin(); it != disk.cend(); ++it)
        out << QStringLiteral("%1 (%2 bytes)").arg(it.key()).arg(it.value().size());
    return out.join(QStringLiteral(", "));
}

// The disk equals `done` or `notDone`; a torn append only needs to lie between the two.
inline bool acceptable(
    const Disk& got, const Disk& notDone, const Disk& done, const QStringList& torn)
{
    if (got == notDone || got == done)
        return true;
    if (torn.isEmpty() || got.keys() != done.keys())
        return false;
    for (const QString& name : got.keys()) {
        if (torn.contains(name)) {
            if (!got[name].startsWith(notDone.value(name)) || !done[name].startsWith(got[name]))
                return false;
        } else if (got[name] != done[name] && got[name] != notDone.value(name)) {
            return false;
        }
    }
    return true;
}

// Every file of a directory, hidden ones too, with its content.
inline Disk diskOf(const QString& dir)
{
    Disk out;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        QFile f(dir + QLatin1Char('/') + name);
        out.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return out;
}

struct World : platform::TestEnvironment {
    QString dir;
    std::unique_ptr<platform::FileSystem> posix = platform::createPosixFileSystem();
    platform::KillingFileSystem killing { *posix };
    FakeSessionWindows windows;
    ScriptedSentChoice sentChoice;
    std::vector<std::unique_ptr<FakeWriteWindow>> queueWindows;

    explicit World(const QString& directory)
        : dir(directory)
    {
        freshProgram();
        platform::setFiles(&killing);
        useProfileFile(directory + QStringLiteral("/postlyne.ini"));
        windows.sentChoice = &sentChoice;
        client::setSessionWindows(&windows);
        system.fixedNow = QDateTime(QDate(2026, 12, 24), QTime(18, 30, 5));
        windowSystem.windows << platform::ScriptedWindow { 7, QStringLiteral("AOL Frame"),
            QStringLiteral("America Online"), false, { 100, 50, 740, 530 } };
    }
    ~World() { client::setSessionWindows(nullptr); }

    // The program's state as a new start has it, with this world's settings.
    void freshProgram()
    {
        store::resetMailState();
        config::resetSettingsState();
        client::resetClientState();
        windows.writeWindows.clear();
        windows.keptLetters.clear();
        queueWindows.clear();
        config::User.ArchivePath = dir + QLatin1Char('/');
        config::User.ProgramPath = QStringLiteral("/opt/aol/");
        config::CurrentScreenName = QStringLiteral("Jo Writer");
        config::User.InArchiveName = QStringLiteral("inmail.txt");
        config::User.OutArchiveName = QStringLiteral("outmail.txt");
        config::User.MaxArchiveSize = 1000000;
    }

    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
    }

    Disk disk() const { return diskOf(dir); }

    // The file work of the next start: the temporary files of the settings directory, a
    // session's end that was cut short, the leftover queue files (restored as windows,
    // which leaves them on the disk), the incoming mail with Yes to its question.
    void startAgain()
    {
        freshProgram();
        boxes.clear();
        boxes.script({ platform::Answer::Yes });
        config::removeTemporaryFiles(dir + QLatin1Char('/'));
        config::lookForLeftoverMail(
            { [] {}, store::RecoverMail, store::OldInMail, store::completeSessionEnd });
        // The letters being written come back (Yes, the default); the windows that would
        // carry their files on are not part of this world.
        store::offerLeftoverDrafts();
    }
};

// A letter as a write window holds it.
inline store::LetterRecord windowLetter(const QString& to, const QString& subject)
{
    store::LetterRecord r;
    r.Date = QStringLiteral("12/24/2026 9:30:00 AM");
    r.To = to;
    r.Subject = subject;
    r.From = QStringLiteral("Jo Writer");
    r.Body = QStringLiteral("Dear ") + to + QStringLiteral(",\nthe text of ") + subject;
    return r;
}

// The letter a write window is writing, and its recovery file as the autosave writes it.
inline void writeLunchLetter(FakeWriteWindow& window)
{
    window.subjectText = QStringLiteral("Lunch");
    window.toText = QStringLiteral("ann@example.com");
    window.bodyText = QStringLiteral("Dear Ann,\nsee you at noon.");
}
inline store::Draft lunchDraft(
    const QString& body = QStringLiteral("Dear Ann,\r\nsee you at noon."))
{
    store::Draft draft;
    draft.letter.Date = QStringLiteral("12/22/2026 11:00:00");
    draft.letter.From = QStringLiteral("Jo Writer");
    draft.letter.To = QStringLiteral("ann@example.com");
    draft.letter.Subject = QStringLiteral("Lunch");
    draft.letter.Body = body;
    draft.caption = QStringLiteral("Mail to: ann@example Re: Lunch");
    return draft;
}

struct Sequence {
    QString name;
    std::function<void(World&)> prepareDisk; // the files before
    std::function<void(World&)> prepareState; // the program's state before; no file work
    std::function<void(World&)> run;
    // Archive files that a kill may leave with part of a letter's entry: appending to an
    // archive is not atomic, and the letter stays in its own file all the same.
    QStringList tornAppends;
    // The settings file is written by a file layer of its own, which only the sweep on the
    // real disk reaches.
    bool onDiskOnly = false;

    void prepare(World& w) const
    {
        prepareDisk(w);
        prepareState(w);
    }
};

// A session with four write windows (two sent letters that ask for the archive, one
// sent letter that does not, one letter never queued) and two captured letters.
struct SessionWindow {
    const char* to;
    const char* subject;
    int queueNumber; // -1: never queued
    bool archiveWhenSent;
};
inline const SessionWindow SessionWindows[] = {
    { "ann", "Sent A", 0, true },
    { "kim", "Never queued", -1, false },
    { "bob", "Sent B", 1, true },
    { "cy", "Sent C", 2, false },
};

inline void prepareSessionDisk(World& w, bool archivesExist)
{
    if (archivesExist) {
        w.put(QStringLiteral("outmail.txt"), "\r\nPostlyne! OUTGOING MAIL\r\nan older letter\r\n");
        w.put(QStringLiteral("inmail.txt"), "\r\nPostlyne! INCOMING MAIL\r\nan older letter\r\n");
    }
    for (const SessionWindow& window : SessionWindows) {
        if (window.queueNumber >= 0) {
            store::LetterRecord letter
                = windowLetter(QString::fromLatin1(window.to), QString::fromLatin1(window.subject));
            letter.Body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            w.put(store::queueFileName(window.queueNumber),
                store::letterFileBytes(letter, store::LetterLayout::WriteWindow));
        }
    }
    w.put(QStringLiteral("~in000.bby"), "From: pen pal\r\n\r\nFirst captured letter\r\n");
    w.put(QStringLiteral("~in001.bby"), "From: aunt\r\n\r\nSecond captured letter\r\n");
}

inline void prepareSessionState(World& w, platform::Answer sentAll)
{
    for (const SessionWindow& window : SessionWindows) {
        const int index = w.windows.addWindow(
            windowLetter(QString::fromLatin1(window.to), QString::fromLatin1(window.subject)),
            false, window.queueNumber < 0);
        store::WriteInfoRecord& info = store::WriteInfo[index];
        info.ArchiveWhenSent = window.archiveWhenSent;
        if (window.queueNumber >= 0) {
            info.QueueFile = store::archiveFile(store::queueFileName(window.queueNumber));
            info.Dirty = false;
            client::Session.TypedQueueFiles << info.QueueFile;
            store::QueueCounter = window.queueNumber;
        }
    }
    config::User.ArchiveIncoming = true;
    store::Batch.IncomingProcessed = -1;
    store::Batch.IncomingUpper = 1;
    client::Session.CopiedToClient = true;
    w.boxes.script({ sentAll });
}

inline QVector<Sequence> fileSequences()
{
    using platform::Answer;
    const QString listPath = QStringLiteral("friends.adr");
    auto none = [](World&) {};
    auto addQueue = [](World& w) { store::AddQueue(*w.queueWindows.front()); };
    auto finishSession = [](World&) { client::FinishSession(); };
    return {
        { QStringLiteral("queue-a-new-letter"), none,
            [](World& w) {
                auto& window = *w.queueWindows.emplace_back(std::make_unique<FakeWriteWindow>());
                window.subjectText = QStringLiteral("Lunch");
                window.toText = QStringLiteral("ann@example.com");
                window.bodyText = QString(3000, QLatin1Char('n'));
            },
            addQueue, {} },
        { QStringLiteral("queue-a-changed-letter"),
            [](World& w) {
                w.put(QStringLiteral("~o$t000.bby"),
                    "Subj:  old\r\nFrom: Jo Writer\r\nTo: ann\r\n\r\nold text\r\n");
            },
            [](World& w) {
                auto& window = *w.queueWindows.emplace_back(std::make_unique<FakeWriteWindow>());
                window.info().QueueFile = config::User.ArchivePath + QStringLiteral("~o$t000.bby");
                store::QueueCounter = 0;
                window.subjectText = QStringLiteral("new");
                window.toText = QStringLiteral("ann@example.com");
                window.bodyText = QStringLiteral("the new text");
            },
            addQueue, {} },
        { QStringLiteral("capture-a-letter"), none,
            [](World& w) {
                w.windowSystem.onKeys
                    = [](platform::RecordingWindowSystem& ws, const QString& keys) {
                          if (keys == QLatin1String("(^A)(^C)"))
                              ws.clipboard = QStringLiteral("From: pen pal\n\n")
                                  + QString(5000, QLatin1Char('c'));
                      };
                // The panel's placement has found the client.
                client::lookUpClient();
                client::readClientTitle();
            },
            [](World&) { client::GetMail(); }, {} },
        { QStringLiteral("archive-the-letter-read"),
            [](World& w) {
                w.put(QStringLiteral("inmail.txt"), "\r\nPostlyne! INCOMING MAIL\r\nolder\r\n");
                w.put(QStringLiteral("~in000.bby"), "From: pen pal\r\n\r\nA letter to keep\r\n");
            },
            [](World&) {
                store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 0;
                store::enlargeIncomingFlags();
                store::Batch.CurrentIncoming = 0;
            },
            [](World&) { archive::ArchiveCurrentIncoming(); }, { QStringLiteral("inmail.txt") } },
        { QStringLiteral("end-a-session"), [](World& w) { prepareSessionDisk(w, true); },
            [](World& w) { prepareSessionState(w, Answer::Yes); }, finishSession, {} },
        { QStringLiteral("end-a-session-into-new-archives"),
            [](World& w) { prepareSessionDisk(w, false); },
            [](World& w) { prepareSessionState(w, Answer::Yes); }, finishSession, {} },
        { QStringLiteral("end-a-session-with-one-archive-for-both"),
            [](World& w) { prepareSessionDisk(w, true); },
            [](World& w) {
                config::User.OutArchiveName = config::User.InArchiveName;
                prepareSessionState(w, Answer::Yes);
            },
            finishSession, {} },
        { QStringLiteral("end-a-session-whose-mail-did-not-go"),
            [](World& w) { prepareSessionDisk(w, true); },
            [](World& w) { prepareSessionState(w, Answer::No); }, finishSession, {} },
        // No, and of the three letters in the client "Sent A" and "Sent C" ticked as sent.
        { QStringLiteral("end-a-session-partly-sent"),
            [](World& w) { prepareSessionDisk(w, true); },
            [](World& w) {
                prepareSessionState(w, Answer::No);
                w.sentChoice.ticks = { 0, 2 };
            },
            finishSession, {} },
        // The autosave writes over the letter's older recovery file.
        { QStringLiteral("autosave-a-letter-being-written"),
            [](World& w) {
                w.put(
                    store::draftFileName(0), store::draftBytes(lunchDraft(QStringLiteral("Dear"))));
            },
            none,
            [](World&) {
                store::writeDraft(store::archiveFile(store::draftFileName(0)), lunchDraft());
            },
            {} },
        // "&Done Writing" on a letter whose latest text its recovery file holds: the queue
        // file is written, then the recovery file removed. A stop between the two leaves
        // one letter at the next start, not two.
        { QStringLiteral("queue-a-letter-being-written"),
            [](World& w) { w.put(store::draftFileName(0), store::draftBytes(lunchDraft())); },
            [](World& w) {
                writeLunchLetter(*w.queueWindows.emplace_back(std::make_unique<FakeWriteWindow>()));
            },
            [](World& w) {
                store::AddQueue(*w.queueWindows.front());
                store::removeDraft(store::archiveFile(store::draftFileName(0)));
            },
            {} },
        // The offer at the start, declined: a copy of a queued letter and a second copy
        // of a letter go first, then, after No, the letter itself.
        { QStringLiteral("decline-the-letters-being-written"),
            [](World& w) {
                store::LetterRecord queued = lunchDraft().letter;
                w.put(store::queueFileName(0),
                    store::letterFileBytes(queued, store::LetterLayout::WriteWindow));
                w.put(store::draftFileName(0), store::draftBytes(lunchDraft()));
                store::Draft other = lunchDraft(QStringLiteral("Dear Ann,\r\nor at one?"));
                w.put(store::draftFileName(1), store::draftBytes(other));
                w.put(store::draftFileName(2), store::draftBytes(other));
            },
            [](World& w) { w.boxes.script({ Answer::No }); },
            [](World&) { store::offerLeftoverDrafts(); }, {} },
        { QStringLiteral("save-an-address-list"),
            [listPath](World& w) { w.put(listPath, "ann@example.com\r\nbob@example.com\r\n"); },
            none,
            [listPath](World&) {
                addresses::writeAddressList(config::User.ArchivePath + listPath,
                    { QStringLiteral("ann@example.com"), QStringLiteral("cy@example.com"),
                        QStringLiteral("kim@example.com") });
            },
            {} },
        { QStringLiteral("write-a-setting"),
            [](World& w) {
                w.put(QStringLiteral("postlyne.ini"),
                    "[Users]\r\nUser0=Jo Writer\r\nUser1=Ann\r\n[Jo Writer]\r\n"
                    "program path=/opt/aol/\r\narchive path=/home/jo/mail/\r\n"
                    "[Ann]\r\narchive path=/home/ann/mail/\r\n");
            },
            none,
            [](World&) {
                config::WriteIni(QStringLiteral("Jo Writer"), QStringLiteral("archive path"),
                    QStringLiteral("/home/jo/letters/"));
            },
            {}, true },
    };
}

inline Sequence sequenceNamed(const char* name)
{
    for (const Sequence& sequence : fileSequences()) {
        if (sequence.name == QLatin1String(name))
            return sequence;
    }
    qFatal("no sequence %s", name);
}

inline Sequence sessionEnd() { return sequenceNamed("end-a-session"); }

inline Disk copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const Disk disk = diskOf(from);
    for (auto it = disk.cbegin(); it != disk.cend(); ++it) {
        QFile f(to + QLatin1Char('/') + it.key());
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            qFatal("cannot copy the folder");
    }
    return disk;
}

// A session's end killed once the first sent letter is in the outgoing archive, so that
// the record is left, in `root`/old; the folder then moves to `root`/new, and a copy stays
// in the old place when `keepOld` is set. Gives the old folder as it was left.
inline Disk endCutShortThenMoved(const QString& root, bool keepOld)
{
    const Sequence sequence = sessionEnd();
    const QString old = root + QStringLiteral("/old");
    QDir().mkpath(old);
    {
        World world(old);
        sequence.prepare(world);
        world.killing.killAt = 0;
        sequence.run(world);
        const int firstClose = int(world.killing.calls.indexOf(
            QRegularExpression(QStringLiteral("^close .*outmail\\.txt$"))));
        if (firstClose < 0)
            qFatal("the session's end wrote no outgoing archive");
        QDir(old).removeRecursively();
        QDir().mkpath(old);
        world.killing.calls.clear();
        world.killing.points = 0;
        world.freshProgram();
        sequence.prepare(world);
        world.killing.killAt = firstClose + 2;
        try {
            sequence.run(world);
        } catch (const platform::KillingFileSystem::Killed&) {
        }
        if (!world.disk().contains(QStringLiteral("~session.end")))
            qFatal("the session's end left no record");
    }
    const Disk left = copyFolder(old, root + QStringLiteral("/new"));
    if (!keepOld)
        QDir(old).removeRecursively();
    return left;
}
