#include "Incoming.h"

#include "LetterFiles.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/Platform.h"

namespace store {

namespace {

    // A number outside the array counts as not marked, so callers may ask before the flags are
    // enlarged or after they are emptied.
    bool flagAt(const QVector<bool>& flags, int number)
    {
        return number >= 0 && number < flags.size() && flags.at(number);
    }

} // namespace

QString incomingPath(int number)
{
    QString name = incomingFileName(number);
    return name.isEmpty() ? QString() : archiveFile(name);
}

void enlargeIncomingFlags()
{
    qsizetype size = std::max(Batch.IncomingUpper + 1, 0);
    if (Batch.IncomingArchived.size() < size)
        Batch.IncomingArchived.resize(size, false);
    if (Batch.IncomingDeleted.size() < size)
        Batch.IncomingDeleted.resize(size, false);
}

int claimIncomingNumber() { return ++Batch.IncomingUpper; }

void giveBackIncomingNumber() { --Batch.IncomingUpper; }

void markBatchProcessed() { Batch.IncomingProcessed = Batch.IncomingUpper; }

namespace {

    void setFlag(QVector<bool>& flags, int number, bool value)
    {
        if (number < 0)
            return;
        if (number >= flags.size())
            flags.resize(number + 1, false);
        flags[number] = value;
    }

} // namespace

void markIncomingArchived(int number) { setFlag(Batch.IncomingArchived, number, true); }

void markIncomingDeleted(int number, bool deleted)
{
    setFlag(Batch.IncomingDeleted, number, deleted);
}

void setCurrentIncoming(int number) { Batch.CurrentIncoming = number; }

void emptyIncomingFlags()
{
    Batch.IncomingArchived.clear();
    Batch.IncomingDeleted.clear();
}

void forgetIncomingBatch()
{
    Batch.IncomingUpper = -1;
    emptyIncomingFlags();
}

bool isIncomingArchived(int number) { return flagAt(Batch.IncomingArchived, number); }
bool isIncomingDeleted(int number) { return flagAt(Batch.IncomingDeleted, number); }

bool AllMarkedForDeletion()
{
    bool all = true;
    for (bool deleted : std::as_const(Batch.IncomingDeleted)) {
        if (!deleted)
            all = false;
    }
    return all;
}

QString letterCaption(
    const QString& from, const QString& subject, const QString& to, const QString& cc)
{
    QString kind = to.isEmpty() && cc.isEmpty() ? QStringLiteral("Post from ")
                                                : QStringLiteral("Mail from ");
    return kind + from.left(10) + QStringLiteral(" Re: ") + subject.left(19);
}

QString restoredLetterCaption(const QString& from, const QString& subject)
{
    return QStringLiteral("Mail from ") + from.left(10) + QStringLiteral(" Re: ")
        + subject.left(25);
}

void SaveIncomingForNextSession()
{
    int next = 0;
    for (int n = 0; n <= Batch.IncomingProcessed; ++n) {
        if (isIncomingDeleted(n))
            continue;
        const NextSessionKind kind
            = isIncomingArchived(n) ? NextSessionKind::Archived : NextSessionKind::NotArchived;
        for (;;) {
            const QString target = nextSessionFileName(kind, next);
            if (target.isEmpty())
                return; // past 999: the rest stay incoming files, deleted at the end
            int err = platform::files().rename(incomingPath(n), archiveFile(target));
            if (!err) {
                ++next;
                break;
            }
            const config::RenameAction action = config::RenameErrorAction(err);
            if (action == config::RenameAction::Retry)
                continue;
            if (action == config::RenameAction::Cancelled)
                config::shutDownWith(config::ShuttingDown);
            if (action == config::RenameAction::TargetExists) {
                // A next-session file of that number is already there. It is a
                // letter too, so it is kept and this one takes the next number;
                // the next start restores both.
                ++next;
                continue;
            }
            if (action == config::RenameAction::SourceGone)
                break; // the incoming file is gone: no number is used up
            config::unexpectedError(err, QStringLiteral("SaveIncomingForNextSession"));
        }
    }
}

bool isIncomingLetterName(const QString& name)
{
    // Only the length and the three digits are tested, not the prefix or the extension.
    // "~in005.bby" passes; "~in$a0.bby" also has ten characters but fails at the '$'.
    if (name.size() != 10)
        return false;
    for (qsizetype i = 3; i < 6; ++i) {
        if (name.at(i) < QLatin1Char('0') || name.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool SaveShownLetter(const LetterRecord& letter)
{
    const QByteArray bytes = letterFileBytes(letter, LetterLayout::ReadWindow);
    for (;;) {
        int err = platform::files().writeAtomic(incomingPath(Batch.CurrentIncoming), bytes);
        if (!err)
            return true;
        if (config::FileErrorAction(err) != config::FileAction::Retry)
            return false;
    }
}

} // namespace store
