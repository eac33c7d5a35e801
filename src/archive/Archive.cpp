#include "Archive.h"
#include "ArchiveEntries.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/Platform.h"
#include "store/Incoming.h"
#include "store/LetterText.h"

#include <QLocale>

#include <functional>
#include <memory>

namespace archive {

namespace {

    Clock g_clock = nullptr;

    const QByteArray CrLf = QByteArrayLiteral("\r\n");

    // Window text to file bytes: UTF-8 with CR LF line ends.
    QByteArray fileText(const QString& text)
    {
        return store::letterBytes(store::letterLineEnds(text));
    }

    // Runs one file step under FileErrorAction until it succeeds. The open files are
    // closed before the full-disk message.
    class FileSteps {
    public:
        explicit FileSteps(QString routine)
            : m_routine(std::move(routine))
        {
        }
        std::unique_ptr<platform::File> input;
        std::unique_ptr<platform::File> output;

        void run(const std::function<int()>& step)
        {
            for (;;) {
                int err = step();
                if (!err)
                    return;
                const config::FileAction action = config::FileErrorAction(err);
                if (action == config::FileAction::Retry)
                    continue;
                abandonEntry();
                if (action == config::FileAction::DiskFull) {
                    closeAll();
                    config::shutDownWith(config::DiskFullShutDownText);
                }
                if (config::choseToQuit(action))
                    config::shutDownWith(config::ShuttingDown);
                config::unexpectedError(err, m_routine);
            }
        }

        // Appends one entry to `output` as a unit: `writeEntry` writes it whole (`again`
        // is true from the second attempt on), and a flush makes it durable. After a
        // failure anywhere in it, the flush included, the archive's bytes past its old
        // length are in doubt, so a retry cuts the archive back to that length and
        // writes the entry whole again, and the end of the program cuts it back too:
        // the archive holds each entry once and whole, or not at all.
        void appendEntry(const std::function<int(bool again)>& writeEntry)
        {
            // The length is taken as a whole before it counts: a cut back to a length
            // that was not read would take the old entries with it.
            qint64 start = 0;
            run([&] { return output->size(start); });
            m_entryStart = start;
            bool again = false;
            run([&] {
                if (again) {
                    if (int err = output->truncate(m_entryStart))
                        return err;
                }
                const bool retry = again;
                again = true;
                if (int err = writeEntry(retry))
                    return err;
                return output->flush();
            });
            m_entryStart = -1;
        }

        void closeAll()
        {
            if (output)
                output->close();
            if (input)
                input->close();
            output.reset();
            input.reset();
        }

    private:
        // An entry that cannot be completed leaves nothing of itself behind, as far as
        // the disk still lets the archive be cut back.
        void abandonEntry()
        {
            if (output && m_entryStart >= 0)
                output->truncate(m_entryStart);
            m_entryStart = -1;
        }

        QString m_routine;
        qint64 m_entryStart = -1; // the archive's length before the entry being appended
    };

} // namespace

QString incomingArchivePath() { return config::User.ArchivePath + config::User.InArchiveName; }
QString outgoingArchivePath() { return config::User.ArchivePath + config::User.OutArchiveName; }

void setClock(Clock clock) { g_clock = clock; }

QString generalDateTime(const QDateTime& moment)
{
    return QLocale::system().toString(moment, generalDateTimeFormat());
}

QByteArray incomingEntryHeading(const QDateTime& archived)
{
    QByteArray heading = CrLf;
    heading += config::ProgramTitle.toUtf8() + " INCOMING MAIL" + CrLf;
    heading += "Date/Time Archived  " + generalDateTime(archived).toUtf8() + CrLf;
    heading += QByteArray(39, '=') + CrLf;
    return heading;
}

QByteArray incomingEntry(const QByteArray& content, const QDateTime& archived)
{
    return incomingEntryHeading(archived) + content + CrLf;
}

QDateTime archiveTime() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

QByteArray outgoingEntry(const store::LetterRecord& letter)
{
    QByteArray entry = CrLf;
    entry += config::ProgramTitle.toUtf8() + " OUTGOING MAIL" + CrLf;
    entry += QByteArray(30, '=') + CrLf;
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
    entry += CrLf;
    entry += fileText(letter.Body) + CrLf;
    return entry;
}

void ArchiveIn(int number) { ArchiveIn(number, archiveTime()); }

void ArchiveIn(int number, const QDateTime& archived)
{
    FileSteps steps(QStringLiteral("ArchiveIn"));
    const QString source = store::incomingPath(number);
    const QString target = incomingArchivePath();
    platform::FileSystem& fs = platform::files();

    steps.run([&] { return fs.open(source, platform::OpenMode::Input, steps.input); });
    steps.run([&] { return fs.open(target, platform::OpenMode::Append, steps.output); });

    const QByteArray heading = incomingEntryHeading(archived);
    steps.appendEntry([&](bool again) {
        // The letter is read from its start again for a retry.
        if (again) {
            if (int err = fs.open(source, platform::OpenMode::Input, steps.input))
                return err;
        }
        if (int err = steps.output->write(heading))
            return err;
        // The letter goes over in pieces, so that no file is too large to archive.
        qint64 remaining = 0;
        if (int err = steps.input->size(remaining))
            return err;
        QByteArray piece;
        while (remaining > 0) {
            const qint64 size = std::min(remaining, CopyPieceBytes);
            if (int err = steps.input->read(size, piece))
                return err;
            if (int err = steps.output->write(piece))
                return err;
            remaining -= size;
        }
        return steps.output->write(CrLf);
    });

    steps.run([&] { return steps.output->close(); });
    steps.output.reset();
    steps.input->close();
    steps.input.reset();
}

void ArchiveSave(const store::LetterRecord& letter)
{
    FileSteps steps(QStringLiteral("ArchiveSave"));
    platform::FileSystem& fs = platform::files();
    const QByteArray entry = outgoingEntry(letter);
    steps.run(
        [&] { return fs.open(outgoingArchivePath(), platform::OpenMode::Append, steps.output); });
    steps.appendEntry([&](bool) { return steps.output->write(entry); });
    steps.run([&] { return steps.output->close(); });
    steps.output.reset();
}

void ArchiveCurrentIncoming()
{
    ArchiveIn(store::Batch.CurrentIncoming);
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
    if (platform::files().info(path, info))
        return false;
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
