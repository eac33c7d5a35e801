#include "Recovery.h"

#include "Incoming.h"
#include "LetterFiles.h"
#include "MailState.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/Platform.h"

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
            int err = platform::files().list(config::ArchivePath, pattern, names);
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

    // One rename with RenameErrorAction's retry and shut-down codes. A target that
    // exists is reported to the caller, which never deletes it: at start-up every
    // name in the way holds a letter. The renames of a routine form one batch, and the
    // archive directory is flushed once at its end (finishRenames): a crash before then
    // leaves each letter under one of its names, as a kill does.
    RenameOutcome renameLetter(const QString& from, const QString& to, const QString& routine)
    {
        for (;;) {
            int err = platform::files().renameInBatch(from, to);
            if (!err)
                return RenameOutcome::Renamed;
            const config::RenameAction action = config::RenameErrorAction(err);
            if (action == config::RenameAction::Retry)
                continue;
            if (action == config::RenameAction::Cancelled)
                config::shutDownWith(config::ShuttingDown);
            if (action == config::RenameAction::TargetExists)
                return RenameOutcome::TargetExists;
            if (action == config::RenameAction::SourceGone)
                return RenameOutcome::SourceGone;
            config::unexpectedError(err, routine);
        }
    }

    void finishRenames() { platform::files().syncDirectory(config::ArchivePath); }

    void countIncoming(int number)
    {
        IncomingUpper = number;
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
    };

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
        for (int next = IncomingUpper + 1; count < batch.size() && isLetterNumber(next); ++next)
            batch[count++].incomingNumber = next;
        batch.resize(count);
        return batch;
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
    const QString renameRoutine = QStringLiteral("RecoverMail/RecoverNameError");
    QVector<RecoveredLetter> batch = planRecovery(
        listArchive(RecoveryListingPattern, QStringLiteral("RecoverMail/RecoverError")));

    // First pass: a letter whose name another one takes before its own turn steps aside to its
    // recovery name, which no other letter holds. A rename that finds the name taken leaves
    // the letter where it is; the second pass then counts it where it stands.
    QSet<QString> taken;
    for (RecoveredLetter& letter : batch) {
        if (taken.contains(letter.name)) {
            const QString aside = recoveryFileName(letter.recoveryNumber);
            switch (renameLetter(
                config::ArchivePath + letter.name, archiveFile(aside), renameRoutine)) {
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
        taken.insert(incomingFileName(letter.incomingNumber));
    }

    // Second pass: in the order of their recovery numbers, each letter takes the next incoming
    // number. A letter already under that name stays; a name in the way that is no part of
    // the plan holds a letter too, and counts as one of the batch.
    int next = IncomingUpper + 1;
    for (const RecoveredLetter& letter : std::as_const(batch)) {
        if (letter.name.isEmpty() || countedAlready(letter.name, next))
            continue;
        while (isLetterNumber(next)) {
            const QString target = incomingFileName(next);
            if (letter.name == target) {
                countIncoming(next++);
                break;
            }
            const RenameOutcome outcome = renameLetter(
                config::ArchivePath + letter.name, archiveFile(target), renameRoutine);
            if (outcome == RenameOutcome::SourceGone)
                break;
            countIncoming(next++);
            if (outcome == RenameOutcome::Renamed)
                break;
        }
    }
    finishRenames();
    IncomingProcessed = IncomingUpper;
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

    int n = IncomingUpper;
    for (const NextSessionFile& file : std::as_const(kept)) {
        while (isLetterNumber(n + 1)) {
            ++n;
            RenameOutcome outcome = renameLetter(config::ArchivePath + file.name, incomingPath(n),
                QStringLiteral("OldInMail/OldMailRenameError"));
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
                IncomingArchived[n] = true;
            break;
        }
    }
    finishRenames();
    IncomingProcessed = IncomingUpper;

    // Names of the next-session form that are no letters of the program's own; the
    // listing still holds them, since no letter was renamed to such a name.
    for (const QString& name : names) {
        // A letter that found no incoming number (past 999) waits for the next start.
        NextSessionFile letter;
        if (platform::matchesDosPattern(name, LeftoverNextSessionPattern)
            && !parseNextSessionName(name, letter))
            platform::files().remove(config::ArchivePath + name);
    }
}

} // namespace store
