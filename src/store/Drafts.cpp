#include "Drafts.h"

#include "LetterFiles.h"
#include "LetterText.h"
#include "Queue.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"

namespace store {

namespace {

    const QByteArray FormatLine = "Postlyne letter being written 1\r\n";
    const QString DraftPrefix = QStringLiteral("~d$r");

    // The fields in the order they are written; the reader expects exactly this order.
    struct Field {
        const char* name;
        QString Draft::*text = nullptr;
        QString LetterRecord::*letterText = nullptr;
    };
    const Field Fields[] = {
        { "Caption", &Draft::caption },
        { "Queue-File", &Draft::queueFile },
        { "Date", nullptr, &LetterRecord::Date },
        { "From", nullptr, &LetterRecord::From },
        { "To", nullptr, &LetterRecord::To },
        { "CC", nullptr, &LetterRecord::CC },
        { "Subject", nullptr, &LetterRecord::Subject },
        { "Attached-File", nullptr, &LetterRecord::AttachedFile },
        { "Body", nullptr, &LetterRecord::Body },
    };
    const QByteArray ArchiveField = "Archive-When-Sent";

    QString& fieldOf(Draft& draft, const Field& field)
    {
        return field.text ? draft.*field.text : draft.letter.*field.letterText;
    }

    void appendField(QByteArray& out, const QByteArray& name, const QByteArray& value)
    {
        out += name + ' ' + QByteArray::number(value.size()) + "\r\n" + value + "\r\n";
    }

    // Reads one field at `pos`; false when the bytes there are not that field.
    bool takeField(
        const QByteArray& bytes, qsizetype& pos, const QByteArray& name, QByteArray& value)
    {
        const QByteArray head = name + ' ';
        if (bytes.mid(pos, head.size()) != head)
            return false;
        const qsizetype lineEnd = bytes.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        bool ok = false;
        const qsizetype length
            = bytes.mid(pos + head.size(), lineEnd - pos - head.size()).toLongLong(&ok);
        const qsizetype start = lineEnd + 2;
        if (!ok || length < 0 || start + length + 2 > bytes.size()
            || bytes.mid(start + length, 2) != "\r\n")
            return false;
        value = bytes.mid(start, length);
        pos = start + length + 2;
        return true;
    }

    bool sameLetter(const LetterRecord& a, const LetterRecord& b)
    {
        return a.Date == b.Date && a.To == b.To && a.CC == b.CC && a.Subject == b.Subject
            && a.AttachedFile == b.AttachedFile && a.Body == b.Body;
    }

} // namespace

bool Draft::operator==(const Draft& other) const
{
    return sameLetter(letter, other.letter) && letter.From == other.letter.From
        && caption == other.caption && queueFile == other.queueFile
        && archiveWhenSent == other.archiveWhenSent;
}

QString draftFileName(int number)
{
    const QString digits = letterNumber(number);
    return digits.isEmpty() ? QString() : DraftPrefix + digits + QStringLiteral(".bby");
}

QByteArray draftBytes(const Draft& draft)
{
    QByteArray out = FormatLine;
    Draft copy = draft;
    for (const Field& field : Fields)
        appendField(out, field.name, letterBytes(fieldOf(copy, field)));
    appendField(out, ArchiveField, draft.archiveWhenSent ? "true" : "false");
    return out;
}

std::optional<Draft> draftOf(const QByteArray& bytes)
{
    if (!bytes.startsWith(FormatLine))
        return std::nullopt;
    Draft draft;
    qsizetype pos = FormatLine.size();
    QByteArray value;
    for (const Field& field : Fields) {
        if (!takeField(bytes, pos, field.name, value))
            return std::nullopt;
        fieldOf(draft, field) = letterString(value);
    }
    if (!takeField(bytes, pos, ArchiveField, value) || pos != bytes.size())
        return std::nullopt;
    draft.archiveWhenSent = value == "true";
    return draft;
}

QString newDraftPath(const QStringList& inUse)
{
    for (int number = 0; number <= HighestLetterNumber; ++number) {
        const QString path = archiveFile(draftFileName(number));
        if (inUse.contains(path))
            continue;
        bool found = true;
        if (platform::files().exists(path, found) != 0 || found)
            continue;
        return path;
    }
    return {};
}

int writeDraft(const QString& path, const Draft& draft)
{
    return platform::files().writeAtomic(path, draftBytes(draft));
}

void removeDraft(const QString& path)
{
    if (!path.isEmpty())
        platform::files().remove(path);
}

bool isQueuedAsIs(const Draft& draft, const QByteArray& queueFileBytes)
{
    LetterRecord letter = draft.letter;
    // AddQueue splits an over-long To before it writes.
    if (letter.To.size() > 256) {
        const SplitResult split = splitAddressText(letter.To, letter.CC);
        letter.To = split.to;
        letter.CC = split.cc;
    }
    return letterFileBytes(letter, LetterLayout::WriteWindow) == queueFileBytes;
}

QString restoreDraftsQuestion(int count)
{
    if (count == 1)
        return QStringLiteral("1 letter was being written when Postlyne stopped. Restore it?");
    return QStringLiteral("%1 letters were being written when Postlyne stopped. Restore them?")
        .arg(count);
}

QVector<LeftoverDraft> offerLeftoverDrafts()
{
    platform::FileSystem& files = platform::files();
    QStringList names;
    if (files.list(config::User.ArchivePath, DraftPattern, names) != 0 || names.isEmpty())
        return {};

    // Every queue file's bytes once, for the drafts that were queued in the end.
    QStringList queueNames;
    files.list(config::User.ArchivePath, QueuePattern, queueNames);
    QVector<QByteArray> queued;
    for (const QString& name : std::as_const(queueNames)) {
        QByteArray bytes;
        if (files.readAll(archiveFile(name), bytes) == 0)
            queued << bytes;
    }

    QVector<LeftoverDraft> offered;
    for (const QString& name : std::as_const(names)) {
        const QString path = archiveFile(name);
        QByteArray bytes;
        if (files.readAll(path, bytes) != 0)
            continue;
        const std::optional<Draft> draft = draftOf(bytes);
        if (!draft)
            continue;
        const bool wasQueued = std::any_of(queued.cbegin(), queued.cend(),
            [&](const QByteArray& q) { return isQueuedAsIs(*draft, q); });
        const bool offeredAlready = std::any_of(offered.cbegin(), offered.cend(),
            [&](const LeftoverDraft& o) { return sameLetter(o.draft.letter, draft->letter); });
        if (wasQueued || offeredAlready) {
            removeDraft(path);
            continue;
        }
        offered.append({ path, *draft });
    }
    if (offered.isEmpty())
        return {};

    if (platform::message(restoreDraftsQuestion(int(offered.size())), config::MsgTitle,
            platform::Icon::Question, platform::Buttons::YesNo, platform::DefaultButton::First)
        == platform::Answer::Yes)
        return offered;
    for (const LeftoverDraft& leftover : std::as_const(offered))
        removeDraft(leftover.path);
    return {};
}

} // namespace store
