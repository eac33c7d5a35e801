#include "ArchiveEntries.h"

#include "config/Settings.h"

#include <QByteArray>
#include <QLocale>

#include <algorithm>

namespace archive {

namespace {

    const QByteArray IncomingTitle = config::ProgramTitle.toUtf8() + " INCOMING MAIL";
    const QByteArray OutgoingTitle = config::ProgramTitle.toUtf8() + " OUTGOING MAIL";
    const QByteArray ArchivedKeyword = QByteArrayLiteral("Date/Time Archived  ");
    const QByteArray IncomingRule(39, '=');
    const QByteArray OutgoingRule(30, '=');

    struct Line {
        QByteArrayView text;
        qsizetype next = 0; // the first byte after the line end
    };

    // The line that starts at `from`, ended by CR LF, a lone LF or a lone CR as the letter
    // scanner takes them.
    Line lineAt(QByteArrayView bytes, qsizetype from)
    {
        qsizetype end = from;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < bytes.size())
            next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2
                                                                                              : 1;
        return { bytes.sliced(from, end - from), next };
    }

    struct Heading {
        EntryKind kind = EntryKind::Incoming;
        QByteArrayView archived;
        qsizetype letterStart = 0;
    };

    // The heading whose title line starts at `from`, if the lines there are one.
    bool headingAt(QByteArrayView bytes, qsizetype from, Heading& heading)
    {
        const Line title = lineAt(bytes, from);
        if (title.text == OutgoingTitle) {
            const Line rule = lineAt(bytes, title.next);
            if (rule.text != OutgoingRule || rule.next == title.next)
                return false;
            heading = { EntryKind::Outgoing, {}, rule.next };
            return true;
        }
        if (title.text != IncomingTitle)
            return false;
        const Line archived = lineAt(bytes, title.next);
        if (!archived.text.startsWith(ArchivedKeyword))
            return false;
        const Line rule = lineAt(bytes, archived.next);
        if (rule.text != IncomingRule || rule.next == archived.next)
            return false;
        heading = { EntryKind::Incoming, archived.text.sliced(ArchivedKeyword.size()), rule.next };
        return true;
    }

    bool atLineStart(QByteArrayView bytes, qsizetype at)
    {
        return at == 0 || bytes[at - 1] == '\n' || bytes[at - 1] == '\r';
    }

    // `text` without one line end at its end, if it has one.
    QByteArrayView withoutFinalLineEnd(QByteArrayView text)
    {
        if (text.endsWith("\r\n"))
            return text.chopped(2);
        if (text.endsWith('\n') || text.endsWith('\r'))
            return text.chopped(1);
        return text;
    }

} // namespace

QString generalDateTimeFormat()
{
    QLocale locale = QLocale::system();
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // The general format shows the seconds; the short time format has none.
    if (!time.contains(QLatin1Char('s'))) {
        qsizetype minutes = time.lastIndexOf(QLatin1String("mm"));
        if (minutes >= 0)
            time.insert(minutes + 2, QStringLiteral(":ss"));
    }
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

bool isArchive(QByteArrayView bytes)
{
    qsizetype from = 0;
    for (;;) {
        const Line line = lineAt(bytes, from);
        if (!line.text.isEmpty() || line.next == from) {
            Heading heading;
            return headingAt(bytes, from, heading);
        }
        from = line.next;
    }
}

QList<ArchiveEntry> splitArchive(QByteArrayView bytes)
{
    QList<ArchiveEntry> entries;
    // Every title line begins with the program title, so only those places are looked at.
    const QByteArray marker = config::ProgramTitle.toUtf8();
    qsizetype lineNumber = 1;
    qsizetype counted = 0;
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
        Heading heading;
        if (!atLineStart(bytes, at) || !headingAt(bytes, at, heading))
            continue;
        lineNumber += std::count(bytes.begin() + counted, bytes.begin() + at, '\n');
        counted = at;
        if (!entries.isEmpty()) {
            // The previous letter ends where this heading's empty first line begins.
            ArchiveEntry& previous = entries.last();
            const qsizetype start = previous.letter.data() - bytes.data();
            previous.letter = withoutFinalLineEnd(bytes.sliced(start, std::max(start, at) - start));
        }
        ArchiveEntry entry;
        entry.kind = heading.kind;
        entry.offset = at;
        entry.line = lineNumber;
        entry.archived = heading.archived;
        entry.letter = bytes.sliced(heading.letterStart);
        entries.append(entry);
        at = heading.letterStart - 1;
    }
    for (ArchiveEntry& entry : entries) {
        if (entry.kind != EntryKind::Incoming)
            continue;
        const QByteArrayView letter = withoutFinalLineEnd(entry.letter);
        entry.cut = letter.size() == entry.letter.size();
        entry.letter = letter;
    }
    return entries;
}

} // namespace archive
