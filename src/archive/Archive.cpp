/*
 * Builds the text entries for received and sent letters and appends them to the two archive files.
 * ArchiveIn copies a stored file piece by piece, while ArchiveSave writes an entry made in memory;
 * both go through appendEntry, which comes back only once the entry is stored. splitArchive finds
 * the entries again by their exact heading lines, so the layout here and the constants there must
 * change together. The size checks only inform the user.
 */
#include "Archive.h"
#include "ArchiveEntries.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/Platform.h"
#include "store/Incoming.h"
#include "store/LetterText.h"
#include "store/Queue.h"
#include "store/SaveWhole.h"

#include <QLocale>

#include <memory>

namespace archive {

namespace {

    const QByteArray CrLf = QByteArrayLiteral("\r\n");

    // Window text to file bytes: UTF-8 with CR LF line ends.
    QByteArray fileText(const QString& text)
    {
        return store::letterBytes(store::letterLineEnds(text));
    }

    // Appends one entry, which `write` writes, to `archive` whole or not at all
    // (store::saveWhole), under FileErrorAction's prompts: the archive holds each entry
    // once and whole, or not at all. What the prompts do not resolve ends the program,
    // once `input` (the letter being archived, if any) is closed: a full disk and the
    // user's choice to quit with their messages, anything else as an unexpected error
    // of `routine`.
    void appendEntry(const QString& routine, const QString& archive, const store::SaveWriter& write,
        std::unique_ptr<platform::File>* input = nullptr)
    {
        // saveWhole returns just an error number, so the callback leaves the user's last answer
        // here, where it decides below how the program ends.
        config::FileAction action = config::FileAction::Retry;
        const int err
            = store::saveWhole(archive, store::SaveMode::Append, write, [&action](int error) {
                  action = config::FileErrorAction(error);
                  return action == config::FileAction::Retry ? store::AfterFailure::Retry
                                                             : store::AfterFailure::GiveUp;
              });
        if (err == platform::ErrNone)
            return;
        // ArchiveSave passes no input, hence the first test. The closing has to happen here
        // because the calls below end the program and ArchiveIn never reaches its own close().
        if (input && *input)
            (*input)->close();
        if (action == config::FileAction::DiskFull)
            config::shutDownWith(config::DiskFullShutDownText);
        if (config::choseToQuit(action))
            config::shutDownWith(config::ShuttingDown);
        config::unexpectedError(err, routine);
    }

} // namespace

// The two settings are joined as they stand, so a separator between directory and name must
// already be part of them.
QString incomingArchivePath() { return config::User.ArchivePath + config::User.InArchiveName; }
QString outgoingArchivePath() { return config::User.ArchivePath + config::User.OutArchiveName; }

QString generalDateTime(const QDateTime& moment)
{
    return QLocale::system().toString(moment, generalDateTimeFormat());
}

QByteArray incomingEntryHeading(const QDateTime& archived)
{
    // This empty line ends whatever the archive held before, so that the title starts on a line of
    // its own, as splitArchive requires.
    QByteArray heading = CrLf;
    heading += config::ProgramTitle.toUtf8() + " INCOMING MAIL" + CrLf;
    heading += "Date/Time Archived  " + generalDateTime(archived).toUtf8() + CrLf;
    // headingAt accepts a rule of exactly 39 signs here and 30 for outgoing mail; with another
    // length the entry would be read as letter text.
    heading += QByteArray(39, '=') + CrLf;
    return heading;
}

QByteArray incomingEntry(const QByteArray& content, const QDateTime& archived)
{
    // The closing line end marks the entry as complete. After content "Hi" and a following entry
    // the bytes are "Hi", CR LF, CR LF: splitArchive takes off one for the next heading and one
    // for this line end, and "Hi" is left. Without it the entry would be flagged as cut.
    return incomingEntryHeading(archived) + content + CrLf;
}

QDateTime archiveTime() { return platform::system().currentDateTime(); }

QByteArray outgoingEntry(const store::LetterRecord& letter)
{
    QByteArray entry = CrLf;
    entry += config::ProgramTitle.toUtf8() + " OUTGOING MAIL" + CrLf;
    entry += QByteArray(30, '=') + CrLf;
    // An empty field leaves out its whole line, keyword included, so a letter without CC has no
    // "CC: " line.
    auto line = [&entry](const char* keyword, const QString& value) {
        if (!value.isEmpty())
            entry += keyword + fileText(value) + CrLf;
    };
    line("Subj:  ", letter.Subject);
    line("Date:  ", letter.Date);
    line("From: ", letter.From);
    line("To: ", letter.To);
    line("CC: ", letter.CC);
    line("Attached File: ", letter.AttachedFile);
    // The empty line parts the fields from the body and is written even when no field is filled
    // in.
    entry += CrLf;
    entry += fileText(letter.Body) + CrLf;
    return entry;
}

void ArchiveIn(int number) { ArchiveIn(number, archiveTime()); }

void ArchiveIn(int number, const QDateTime& archived)
{
    const QString routine = QStringLiteral("ArchiveIn");
    const QString source = store::incomingPath(number);
    platform::FileSystem& fs = platform::files();
    std::unique_ptr<platform::File> input;
    // The letter is opened before the archive is touched. The first attempt reads from this
    // handle; only a retry opens the file anew.
    store::runFileStep(routine, [&] { return fs.open(source, platform::OpenMode::Input, input); });

    // Built once outside the writer, so a retry repeats the same heading with the same moment.
    const QByteArray heading = incomingEntryHeading(archived);
    const auto writeEntry = [&](platform::File& output, bool again) {
        // The letter is read from its start again for a retry.
        if (again) {
            if (int err = fs.open(source, platform::OpenMode::Input, input))
                return err;
        }
        if (int err = output.write(heading))
            return err;
        // The letter goes over in pieces, so that no file is too large to archive.
        qint64 remaining = 0;
        if (int err = input->size(remaining))
            return err;
        QByteArray piece;
        while (remaining > 0) {
            // A letter of 2,500,000 bytes goes over as two pieces of 1,048,576 and one of 402,848;
            // an empty one skips the loop and leaves just the heading and the line end. The count
            // drops by the size asked for, so it relies on read() delivering that much or
            // returning an error.
            const qint64 size = std::min(remaining, CopyPieceBytes);
            if (int err = input->read(size, piece))
                return err;
            if (int err = output.write(piece))
                return err;
            remaining -= size;
        }
        return output.write(CrLf);
    };
    appendEntry(routine, incomingArchivePath(), writeEntry, &input);
    input->close();
}

void ArchiveSave(const store::LetterRecord& letter)
{
    // The bytes are complete before the first attempt, so the writer has nothing to rewind and
    // ignores its retry flag.
    const QByteArray entry = outgoingEntry(letter);
    appendEntry(QStringLiteral("ArchiveSave"), outgoingArchivePath(),
        [&entry](platform::File& output, bool) { return output.write(entry); });
}

void ArchiveCurrentIncoming()
{
    ArchiveIn(store::Batch.CurrentIncoming);
    // Marked only after ArchiveIn has returned, which means the entry is in the archive. In the
    // other order a letter could count as archived without being there.
    store::markIncomingArchived(store::Batch.CurrentIncoming);
    if (archiveExceedsLimit(ArchiveKind::Incoming)) {
        platform::message(QStringLiteral("Your incoming archive file has exceeded ")
                + QString::number(config::User.MaxArchiveSize) + QStringLiteral(" bytes."),
            config::MsgTitle, platform::Icon::Information);
    }
}

bool archiveExceedsLimit(ArchiveKind kind)
{
    platform::FileInfo info;
    const QString path
        = kind == ArchiveKind::Incoming ? incomingArchivePath() : outgoingArchivePath();
    // A nonzero error number, for instance for an archive that does not exist yet, counts as not
    // over the limit.
    if (platform::files().info(path, info))
        return false;
    // A length equal to the limit is still allowed: with 1000 set, 1000 bytes give false and 1001
    // give true.
    return info.size > qint64(config::User.MaxArchiveSize);
}

void warnIfArchiveLarge(ArchiveKind kind)
{
    if (!archiveExceedsLimit(kind))
        return;
    platform::message(kind == ArchiveKind::Incoming
            ? QStringLiteral("Your Incoming Archive File Is Quite Large")
            : QStringLiteral("Your Outgoing Archive File Is Quite Large"),
        config::MsgTitle, platform::Icon::Information);
}

} // namespace archive
