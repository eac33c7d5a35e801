#include "Recovery.h"

#include "Incoming.h"
#include "LetterFiles.h"
#include "MailState.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/Platform.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace store {

namespace {

    bool isDigits(QStringView text)
    {
        if (text.isEmpty())
            return false;
        return std::all_of(text.begin(), text.end(),
            [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    }

    bool isNumberedIncoming(const QString& name) { return isIncomingLetterName(name); }

    // Lists ArchivePath by `pattern` with the drive prompts. `routine` names the
    // handler in the fatal message.
    QStringList listArchive(const QString& pattern, const QString& routine)
    {
        for (;;) {
            QStringList names;
            int err = platform::files().list(config::User.ArchivePath, pattern, names);
            if (!err)
                return names;
            const config::DriveAction action = config::DriveErrorAction(err);
            if (action == config::DriveAction::Retry)
                continue;
            if (action == config::DriveAction::PathNotFound) {
                platform::Answer answer = platform::message(config::FloppyCheckText,
                    config::ProgramTitle, platform::Icon::Warning, platform::Buttons::OkCancel);
                if (answer == platform::Answer::Ok)
                    continue;
                config::shutDownWith(config::ShuttingDown);
            }
            config::unexpectedError(err, routine);
        }
    }

    enum class RenameOutcome { Renamed, TargetExists, SourceGone };

    // The renames of one routine in the archive folder. A target that exists is reported
    // to the caller, which never deletes it: at start-up every name in the way holds a
    // letter. Each rename is atomic, so that a crash leaves every letter under one of its
    // names; but a file system that keeps no order of directory changes (no journal) may
    // put a later rename on the disk before an earlier one. A rename onto a name that an
    // earlier one vacated could then take that name from a letter the disk still shows under
    // it (the letter is lost), and a rename of a name that an earlier one made could put the
    // letter under a second name while the first one stays (the letter is doubled). The
    // folder is flushed before such a rename, and once at the end of the batch.
    class RenameBatch {
    public:
        explicit RenameBatch(QString routine)
            : m_routine(std::move(routine))
        {
        }
        // Names in ArchivePath; RenameErrorAction's retry and shut-down codes.
        RenameOutcome rename(const QString& from, const QString& to)
        {
            if (m_vacated.contains(to.toLower()) || m_made.contains(from.toLower()))
                flush();
            for (;;) {
                int err = platform::files().renameInBatch(archiveFile(from), archiveFile(to));
                if (!err) {
                    m_vacated.insert(from.toLower());
                    m_made.insert(to.toLower());
                    return RenameOutcome::Renamed;
                }
                const config::RenameAction action = config::RenameErrorAction(err);
                if (action == config::RenameAction::Retry)
                    continue;
                if (action == config::RenameAction::Cancelled)
                    config::shutDownWith(config::ShuttingDown);
                if (action == config::RenameAction::TargetExists)
                    return RenameOutcome::TargetExists;
                if (action == config::RenameAction::SourceGone)
                    return RenameOutcome::SourceGone;
                config::unexpectedError(err, m_routine);
            }
        }
        void flush()
        {
            platform::files().syncDirectory(config::User.ArchivePath);
            m_vacated.clear();
            m_made.clear();
        }

    private:
        QString m_routine;
        // Lower-cased names that renames since the last flush left and gave.
        QSet<QString> m_vacated;
        QSet<QString> m_made;
    };

    void countIncoming(int number)
    {
        Batch.IncomingUpper = number;
        enlargeIncomingFlags();
    }

    struct NextSessionFile {
        int number;
        QString name;
    };

    // "~in$" + "a" or "n" + digits + ".bby".
    bool parseNextSessionName(const QString& name, NextSessionFile& file)
    {
        if (name.size() < 10 || !name.endsWith(QLatin1String(".bby"), Qt::CaseInsensitive))
            return false;
        QChar kind = name.at(4).toLower();
        if (kind != QLatin1Char('a') && kind != QLatin1Char('n'))
            return false;
        QStringView digits = QStringView(name).mid(5, name.size() - 9);
        if (!isDigits(digits))
            return false;
        file = NextSessionFile { digits.toInt(), name };
        return true;
    }

    // The incoming and recovery names in one listing, told apart by their extension.
    const QString RecoveryListingPattern = QStringLiteral("~in???.b?y");

    struct RecoveredLetter {
        QString name; // where the letter is now; empty once it has vanished
        int recoveryNumber; // the recovery name's number, which orders the batch
        int incomingNumber; // the number it gets when nothing unexpected happens
        bool stepsAside = false; // to its recovery name first
        int wave = -1; // the round of renames that takes it to its incoming name; -1: none
    };

    // A letter renamed onto a name another letter has just left waits for a flush of the
    // folder (RenameBatch), so a batch in which every letter moves up by one would flush the
    // folder once per letter. Rounds of renames share the flushes instead: a letter goes in
    // the round after the one in which its incoming name was left, and each such chain of
    // letters is cut every MaxWaves letters by one letter that steps aside first (two renames
    // for it, at most MaxWaves + 1 flushes in all).
    constexpr int MaxWaves = 8;

    bool hasExtension(const QString& name, QLatin1String extension)
    {
        return name.endsWith(extension, Qt::CaseInsensitive);
    }

    // The outcome of the renumbering through recovery names, worked out from the names
    // alone: every leftover incoming letter in the order of the listing takes the lowest
    // recovery number no recovery name holds, and then all of them, in the order of their
    // recovery numbers, the incoming numbers from IncomingUpper + 1 on. Letters past the
    // last recovery number or the last incoming number are left out: they stay where they
    // are for a later start.
    QVector<RecoveredLetter> planRecovery(const QStringList& names)
    {
        QVector<RecoveredLetter> batch;
        QSet<int> held;
        for (const QString& name : names) {
            if (isNumberedIncoming(name) && hasExtension(name, QLatin1String(".byy"))) {
                const int number = QStringView(name).mid(3, 3).toInt();
                batch.append({ name, number, -1 });
                held.insert(number);
            }
        }
        int k = 0;
        for (const QString& name : names) {
            if (!isNumberedIncoming(name) || !hasExtension(name, QLatin1String(".bby")))
                continue;
            while (held.contains(k))
                ++k;
            if (!isLetterNumber(k))
                break;
            batch.append({ name, k++, -1 });
        }
        std::stable_sort(
            batch.begin(), batch.end(), [](const RecoveredLetter& a, const RecoveredLetter& b) {
                return a.recoveryNumber < b.recoveryNumber;
            });
        qsizetype count = 0;
        for (int next = Batch.IncomingUpper + 1; count < batch.size() && isLetterNumber(next);
             ++next)
            batch[count++].incomingNumber = next;
        batch.resize(count);
        return batch;
    }

    // Which letters step aside, and the round in which each one takes its incoming name. A
    // letter whose name an earlier letter takes steps aside, since it would otherwise be in
    // the way; every other letter that holds a name wanted by a letter after it is earlier in
    // the batch.
    void planWaves(QVector<RecoveredLetter>& batch)
    {
        QSet<QString> taken;
        QHash<QString, int> leftIn; // a name a letter leaves: the round in which it does
        for (RecoveredLetter& letter : batch) {
            if (taken.contains(letter.name)) {
                letter.stepsAside = true;
                leftIn.insert(letter.name, 0);
            }
            taken.insert(incomingFileName(letter.incomingNumber));
        }
        for (RecoveredLetter& letter : batch) {
            const QString target = incomingFileName(letter.incomingNumber);
            if (letter.name == target)
                continue;
            letter.wave = leftIn.value(target, -1) + 1;
            if (!letter.stepsAside && letter.wave >= MaxWaves)
                letter.stepsAside = true;
            // A recovery name given in the first pass is flushed before it is left again.
            if (letter.stepsAside)
                letter.wave = std::max(letter.wave, 1);
            leftIn.insert(letter.name, letter.stepsAside ? 0 : letter.wave);
        }
    }

    // True when `name` is the incoming name of a number below `next`: the letter has been
    // counted where it stands.
    bool countedAlready(const QString& name, int next)
    {
        if (!hasExtension(name, QLatin1String(".bby")))
            return false;
        const int number = QStringView(name).mid(3, 3).toInt();
        return number < next && name == incomingFileName(number);
    }

} // namespace

void RecoverMail()
{
    platform::system().setBusyCursor(true);
    RenameBatch renames(QStringLiteral("RecoverMail/RecoverNameError"));
    QVector<RecoveredLetter> batch = planRecovery(
        listArchive(RecoveryListingPattern, QStringLiteral("RecoverMail/RecoverError")));

    // First pass: the letters that step aside go to their recovery names, which no other
    // letter holds. A rename that finds the name taken leaves the letter where it is.
    planWaves(batch);
    for (RecoveredLetter& letter : batch) {
        if (!letter.stepsAside)
            continue;
        const QString aside = recoveryFileName(letter.recoveryNumber);
        switch (renames.rename(letter.name, aside)) {
        case RenameOutcome::Renamed:
            letter.name = aside;
            break;
        case RenameOutcome::SourceGone:
            letter.name.clear();
            break;
        case RenameOutcome::TargetExists:
            break;
        }
    }
    // Then the rounds, as planned. Anything unplanned (a name in the way, a letter gone) ends
    // them, and the second pass goes on from where they stopped.
    bool asPlanned = true;
    for (int wave = 0; wave <= MaxWaves && asPlanned; ++wave) {
        for (RecoveredLetter& letter : batch) {
            if (letter.wave != wave || letter.name.isEmpty())
                continue;
            const QString target = incomingFileName(letter.incomingNumber);
            if (renames.rename(letter.name, target) != RenameOutcome::Renamed) {
                asPlanned = false;
                break;
            }
            letter.name = target;
        }
    }

    // Second pass: in the order of their recovery numbers, each letter takes the next incoming
    // number. A letter already under that name stays; a name in the way that is no part of
    // the plan holds a letter too, and counts as one of the batch.
    int next = Batch.IncomingUpper + 1;
    for (const RecoveredLetter& letter : std::as_const(batch)) {
        if (letter.name.isEmpty() || countedAlready(letter.name, next))
            continue;
        while (isLetterNumber(next)) {
            const QString target = incomingFileName(next);
            if (letter.name == target) {
                countIncoming(next++);
                break;
            }
            const RenameOutcome outcome = renames.rename(letter.name, target);
            if (outcome == RenameOutcome::SourceGone)
                break;
            countIncoming(next++);
            if (outcome == RenameOutcome::Renamed)
                break;
        }
    }
    renames.flush();
    Batch.IncomingProcessed = Batch.IncomingUpper;
}

void OldInMail()
{
    platform::system().setBusyCursor(true);
    const QStringList names
        = listArchive(NextSessionPattern, QStringLiteral("OldInMail/OldMailError"));
    QVector<NextSessionFile> kept;
    for (const QString& name : names) {
        NextSessionFile file;
        if (parseNextSessionName(name, file))
            kept.append(file);
    }
    // In the order of their numbers; a gap in the series (a letter of the series
    // lost or restored already) does not stop the restore.
    std::stable_sort(kept.begin(), kept.end(),
        [](const NextSessionFile& a, const NextSessionFile& b) { return a.number < b.number; });

    RenameBatch renames(QStringLiteral("OldInMail/OldMailRenameError"));
    int n = Batch.IncomingUpper;
    for (const NextSessionFile& file : std::as_const(kept)) {
        while (isLetterNumber(n + 1)) {
            ++n;
            RenameOutcome outcome = renames.rename(file.name, incomingFileName(n));
            if (outcome == RenameOutcome::TargetExists) {
                countIncoming(n);
                continue;
            }
            if (outcome == RenameOutcome::SourceGone) {
                --n;
                break;
            }
            countIncoming(n);
            if (file.name.contains(QLatin1String("~in$a"), Qt::CaseInsensitive))
                Batch.IncomingArchived[n] = true;
            break;
        }
    }
    renames.flush();
    Batch.IncomingProcessed = Batch.IncomingUpper;

    // Names of the next-session form that are no letters of the program's own; the
    // listing still holds them, since no letter was renamed to such a name.
    for (const QString& name : names) {
        // A letter that found no incoming number (past 999) waits for the next start.
        NextSessionFile letter;
        if (platform::matchesDosPattern(name, LeftoverNextSessionPattern)
            && !parseNextSessionName(name, letter))
            platform::files().remove(config::User.ArchivePath + name);
    }
}

} // namespace store
