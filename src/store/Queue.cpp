#include "Queue.h"

#include "LetterFiles.h"
#include "LetterText.h"
#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/Platform.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace store {

namespace {

    constexpr int LongestToField = 256;
    // The splitter stops adding addresses to To once it is longer than this.
    constexpr int ToFieldFillLimit = 246;

    const QString QueuePrefix = QStringLiteral("~o$t");
    const QString QueueExtension = QStringLiteral(".bby");

    bool isHeldByWriteWindow(const QString& path)
    {
        return std::any_of(WriteInfo.cbegin(), WriteInfo.cend(),
            [&](const WriteInfoRecord& record) { return record.QueueFile == path; });
    }

} // namespace

SplitResult splitAddressText(const QString& to, const QString& cc)
{
    SplitResult result { to, cc, false };
    qsizetype comma = to.indexOf(QLatin1Char(','));
    if (comma < 0) {
        // One address (or a list without commas) has nothing to move: both fields
        // stay as they are, and an over-long To is at least reported.
        result.tooLong = to.size() > LongestToField || cc.size() > LongestToField;
        return result;
    }
    result.to = to.left(comma);
    QString rest = to.mid(comma + 1);
    while (result.to.size() <= ToFieldFillLimit) {
        comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0)
            break;
        result.to += QLatin1Char(',') + rest.left(comma);
        rest = rest.mid(comma + 1);
    }
    result.cc = cc.isEmpty() ? rest : cc + QLatin1Char(',') + rest;
    result.tooLong = result.cc.size() > LongestToField;
    return result;
}

void SplitAddresses(AddressFields& target)
{
    const SplitResult split = splitAddressText(target.to(), target.cc());
    if (split.to != target.to())
        target.setTo(split.to);
    if (split.cc != target.cc())
        target.setCC(split.cc);
    if (split.tooLong)
        platform::message(AddressListTooLong, config::MsgTitle, platform::Icon::Information);
}

LetterRecord letterOf(const QueueTarget& window)
{
    LetterRecord letter;
    letter.Date = window.date();
    letter.To = window.to();
    letter.CC = window.cc();
    letter.Subject = window.subject();
    letter.From = config::CurrentScreenName;
    const int index = window.writeInfoIndex();
    if (index >= 0 && index < WriteInfo.size())
        letter.AttachedFile = WriteInfo[index].AttachedFile;
    letter.Body = letterLineEnds(window.body());
    return letter;
}

int queueNumberOf(const QString& fileName)
{
    if (!fileName.startsWith(QueuePrefix, Qt::CaseInsensitive)
        || !fileName.endsWith(QueueExtension, Qt::CaseInsensitive))
        return -1;
    const QString digits = fileName.mid(
        QueuePrefix.size(), fileName.size() - QueuePrefix.size() - QueueExtension.size());
    if (digits.isEmpty())
        return -1;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    // A number too long for an int is past the last usable number all the same.
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok ? number : std::numeric_limits<int>::max();
}

int takeQueueNumber()
{
    if (QueueCounter < HighestLetterNumber) {
        QueueCounter = std::max(QueueCounter, -1) + 1;
        return QueueCounter;
    }
    // The counter has run out of three-digit numbers: take the lowest one that
    // neither an open letter nor a file on the disk holds.
    for (int number = 0; number <= HighestLetterNumber; ++number) {
        const QString path = archiveFile(queueFileName(number));
        if (isHeldByWriteWindow(path))
            continue;
        bool found = true;
        if (platform::files().exists(path, found) != 0 || found)
            continue;
        return number;
    }
    return -1;
}

void continueQueueNumbering()
{
    int highest = QueueCounter;
    QStringList names;
    if (platform::files().list(config::User.ArchivePath, QueuePattern, names) == 0) {
        for (const QString& name : std::as_const(names))
            highest = std::max(highest, queueNumberOf(name));
    }
    for (const WriteInfoRecord& record : std::as_const(WriteInfo)) {
        if (!record.QueueFile.isEmpty())
            highest = std::max(highest, queueNumberOf(QFileInfo(record.QueueFile).fileName()));
    }
    QueueCounter = highest;
}

void runFileStep(const QString& routine, const std::function<int()>& step)
{
    for (;;) {
        const int err = step();
        if (err == 0)
            return;
        switch (config::FileErrorAction(err)) {
        case config::FileAction::Retry:
            continue;
        case config::FileAction::DiskFull:
            config::shutDownWith(config::DiskFullShutDownText);
        case config::FileAction::QuitNoDisk:
        case config::FileAction::QuitWriteProtected:
            config::shutDownWith(config::ShuttingDown);
        default:
            config::unexpectedError(err, routine);
        }
    }
}

QueueOutcome AddQueue(QueueTarget& window)
{
    const int index = window.writeInfoIndex();
    Q_ASSERT(index >= 0 && index < WriteInfo.size());
    if (index < 0 || index >= WriteInfo.size()) {
        return QueueOutcome::Cancelled;
    }

    if (window.subject().isEmpty() || window.to().size() < 3) {
        platform::message(RequiresSubjectAndTo, config::MsgTitle, platform::Icon::Information);
        if (window.subject().isEmpty())
            window.focusSubject();
        else
            window.focusTo();
        return QueueOutcome::Cancelled;
    }

    // A name is found before anything changes, so that a refusal leaves the
    // letter exactly as the user wrote it.
    if (WriteInfo[index].QueueFile.isEmpty()) {
        const int number = takeQueueNumber();
        if (number < 0) {
            platform::message(QueueIsFull, config::MsgTitle, platform::Icon::Warning);
            return QueueOutcome::Cancelled;
        }
        WriteInfo[index].QueueFile = archiveFile(queueFileName(number));
    }

    if (window.to().size() > LongestToField)
        SplitAddresses(window);

    // The old queue file stays whole until the new one is on the disk: a crash or a
    // full disk in between leaves one of the two letters, never a truncated file.
    const QByteArray bytes = letterFileBytes(letterOf(window), LetterLayout::WriteWindow);
    runFileStep(QStringLiteral("AddQueue"),
        [&] { return platform::files().writeAtomic(WriteInfo[index].QueueFile, bytes); });
    WriteInfo[index].Dirty = false;
    return QueueOutcome::GoOn;
}

} // namespace store
