#include "Recovery.h"

#include "Incoming.h"
#include "LetterFiles.h"
#include "MailState.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/Platform.h"

#include <algorithm>

namespace store {

namespace {

    QString recoveryPath(int number)
    {
        QString name = RecoveryFileName(number);
        return name.isEmpty() ? QString() : ArchiveFile(name);
    }

    bool isDigits(QStringView text)
    {
        if (text.isEmpty())
            return false;
        return std::all_of(text.begin(), text.end(),
            [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    }

    bool isNumberedIncoming(const QString& name) { return IsIncomingLetterName(name); }

    const QString FloppyQuestion
        = QStringLiteral("If you're using a floppy check to make sure the right floppy's in the "
                         "drive and that it's formatted.");

    // Lists ArchivePath by `pattern` with the drive prompts. `routine` names the
    // handler in the fatal message.
    QStringList listArchive(const QString& pattern, const QString& routine)
    {
        for (;;) {
            QStringList names;
            int err = platform::files().list(config::ArchivePath, pattern, names);
            if (!err)
                return names;
            int action = config::DriveErrorAction(err);
            if (action == 1)
                continue;
            if (action == 4) {
                platform::Answer answer = platform::message(FloppyQuestion, config::ProgramTitle,
                    platform::Icon::Warning, platform::Buttons::OkCancel);
                if (answer == platform::Answer::Ok)
                    continue;
                config::ShutDownWith(QStringLiteral("Shutting down."));
            }
            config::UnexpectedError(err, routine);
        }
    }

    enum class RenameOutcome { Renamed, TargetExists, SourceGone };

    // One rename with RenameErrorAction's retry and shut-down codes. A target that
    // exists is reported to the caller, which never deletes it: at start-up every
    // name in the way holds a letter.
    RenameOutcome renameLetter(const QString& from, const QString& to, const QString& routine)
    {
        for (;;) {
            int err = platform::files().rename(from, to);
            if (!err)
                return RenameOutcome::Renamed;
            int action = config::RenameErrorAction(err);
            if (action == 1)
                continue;
            if (action == 2)
                config::ShutDownWith(QStringLiteral("Shutting down."));
            if (action == 4)
                return RenameOutcome::TargetExists;
            if (action == 5)
                return RenameOutcome::SourceGone;
            config::UnexpectedError(err, routine);
        }
    }

    void countIncoming(int number)
    {
        IncomingUpper = number;
        EnlargeIncomingFlags();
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

} // namespace

void RecoverMail()
{
    platform::system().setBusyCursor(true);
    const QString searchRoutine = QStringLiteral("RecoverMail/RecoverError");
    const QString renameRoutine = QStringLiteral("RecoverMail/RecoverNameError");

    // Step 1: every leftover incoming file moves to a recovery name, so that the
    // renumbering below never meets an incoming name still in use. A recovery
    // name already there is a letter of an interrupted recovery; it is kept and
    // the next number is taken.
    int k = 0;
    QStringList vanished;
    for (;;) {
        const QStringList names = listArchive(IncomingPattern, searchRoutine);
        auto found = std::find_if(names.begin(), names.end(), [&](const QString& name) {
            return isNumberedIncoming(name) && !vanished.contains(name);
        });
        if (found == names.end())
            break;
        RenameOutcome outcome = RenameOutcome::TargetExists;
        while (outcome == RenameOutcome::TargetExists && IsLetterNumber(k)) {
            outcome = renameLetter(config::ArchivePath + *found, recoveryPath(k), renameRoutine);
            if (outcome != RenameOutcome::SourceGone)
                ++k;
        }
        if (outcome == RenameOutcome::SourceGone)
            vanished.append(*found);
        else if (outcome == RenameOutcome::TargetExists)
            break; // no recovery name is left; the rest stay where they are
    }

    // Step 2: every recovery name, this run's and those of an interrupted run,
    // comes back as the next incoming number.
    QStringList recovered = listArchive(RecoveryPattern, searchRoutine);
    recovered.erase(std::remove_if(recovered.begin(), recovered.end(),
                        [](const QString& name) { return !isNumberedIncoming(name); }),
        recovered.end());
    int next = IncomingUpper + 1;
    for (const QString& name : std::as_const(recovered)) {
        while (IsLetterNumber(next)) {
            RenameOutcome outcome
                = renameLetter(config::ArchivePath + name, IncomingPath(next), renameRoutine);
            if (outcome == RenameOutcome::TargetExists) {
                // An incoming letter already has this number: it is part of the batch.
                countIncoming(next++);
                continue;
            }
            if (outcome == RenameOutcome::Renamed)
                countIncoming(next++);
            break;
        }
    }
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
        while (IsLetterNumber(n + 1)) {
            ++n;
            RenameOutcome outcome = renameLetter(config::ArchivePath + file.name, IncomingPath(n),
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
    IncomingProcessed = IncomingUpper;

    // Names of the next-session form that are no letters of the program's own.
    QStringList rest;
    if (!platform::files().list(config::ArchivePath, LeftoverNextSessionPattern, rest)) {
        for (const QString& name : std::as_const(rest)) {
            // A letter that found no incoming number (past 999) waits for the next start.
            NextSessionFile letter;
            if (!parseNextSessionName(name, letter))
                platform::files().remove(config::ArchivePath + name);
        }
    }
}

} // namespace store
