/*
 * Builds one row for each letter waiting to go out and keeps the table in step with the open write
 * windows. A change reported through outboxChanged starts a timer in each model, and its timeout
 * runs refresh. That takes a complete new list from currentRows, matches it with m_rows by write
 * window, and signals just the rows that went, came or differ. Letters with a queue file are
 * described from that file, through a cache keyed by path; the others, and those whose file cannot
 * be read, from their window.
 */
#include "windows/write/OutboxModel.h"

#include "windows/write/REPLY.h"

#include "client/ClientState.h"
#include "mailtext/ReadLetter.h"
#include "platform/Platform.h"
#include "store/LetterFiles.h"
#include "store/Queue.h"

#include <QFileInfo>
#include <QLocale>

namespace windows {

OutboxEvents& outboxEvents()
{
    // Made on first use and shared by the whole program, so senders and models meet at the same
    // object whichever comes first.
    static OutboxEvents events;
    return events;
}

void outboxChanged() { emit outboxEvents().changed(); }

QString outboxStateText(OutboxState state)
{
    // A new state needs its text here and a place in the list frmOutbox::fitColumns measures, or
    // its column may come out too narrow.
    switch (state) {
    case OutboxState::Queued:
        return QStringLiteral("Queued");
    case OutboxState::HeldBack:
        return QStringLiteral("Held back");
    case OutboxState::Kept:
        return QStringLiteral("Kept for next session");
    case OutboxState::Typed:
        return QStringLiteral("Typed into the client this session");
    }
    return {};
}

OutboxModel::OutboxModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // Many changes in a row (a session's end closes every window) make one refresh.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    // Starting a timer that is already running restarts it, so ten changes before the event loop
    // comes round still give one timeout.
    connect(&m_refresh, &QTimer::timeout, this, &OutboxModel::refresh);
    connect(&outboxEvents(), &OutboxEvents::changed, &m_refresh, qOverload<>(&QTimer::start));
    // Called directly, so that the rows are there before a view is attached.
    refresh();
}

int OutboxModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OutboxModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OutboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles stand in the order of the Column enum; a new column has to be added to both and
    // counted in ColumnCount.
    static const char* const titles[ColumnCount]
        = { "State", "To", "Subject", "Size", "Attachment", "Queued" };
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}

QVariant OutboxModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const OutboxRow& row = m_rows.at(index.row());
    const QLocale locale;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case StateColumn:
            return outboxStateText(row.state);
        case ToColumn:
            return row.to;
        case SubjectColumn:
            return row.subject;
        case SizeColumn:
            // The traditional format counts in steps of 1024, so 1536 bytes show as 1.5 kB, with
            // the locale's decimal sign.
            return locale.formattedDataSize(row.size, 1, QLocale::DataSizeTraditionalFormat);
        case AttachmentColumn:
            // The file name keeps the column narrow; the tooltip gives the full path.
            return row.attachment.isEmpty() ? QString() : QFileInfo(row.attachment).fileName();
        case QueuedColumn:
            return row.queued.isValid() ? locale.toString(row.queued, QLocale::ShortFormat)
                                        : QString();
        }
    } else if (role == SortRole) {
        switch (index.column()) {
        case StateColumn:
            // States sort in the order of the enum, not by their text: Queued, HeldBack, Kept,
            // Typed.
            return int(row.state);
        case SizeColumn:
            // The plain number puts 900 bytes before 1536, where the displayed texts would compare
            // "1.5 kB" as smaller than "900 bytes".
            return row.size;
        case QueuedColumn:
            return row.queued;
        default:
            return data(index, Qt::DisplayRole).toString().toCaseFolded();
        }
    } else if (role == Qt::ToolTipRole && index.column() == AttachmentColumn) {
        return row.attachment;
    } else if (role == Qt::TextAlignmentRole && index.column() == SizeColumn) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

// Fills in everything but the window and the state. Each failure returns before the row is
// touched, so the caller can still fill it from the window.
bool OutboxModel::readQueueFile(const QString& path, OutboxRow& row)
{
    platform::FileInfo info;
    if (platform::files().info(path, info) != 0)
        return false;
    auto known = m_read.constFind(path);
    // Size and time are asked for at every refresh, but the file is opened again only when one of
    // them differs from the cached entry.
    if (known == m_read.cend() || known->size != info.size || known->modified != info.modified) {
        std::unique_ptr<platform::File> file;
        if (platform::files().open(path, platform::OpenMode::Input, file) != 0)
            return false;
        mailtext::RawLetter raw;
        if (mailtext::readLetterBytes(*file, raw, mailtext::LetterSource::OwnQueueFile) != 0) {
            file->close();
            return false;
        }
        const store::LetterRecord letter = mailtext::letterRecordOf(raw);
        // Inserting replaces an older entry for the same path. The iterator is taken anew because
        // the one found before may not survive the insertion.
        known = m_read.insert(
            path, { info.size, info.modified, letter.To, letter.Subject, letter.AttachedFile });
    }
    row.to = known->to;
    row.subject = known->subject;
    row.attachment = known->attachment;
    row.size = info.size;
    // The file's modification time serves as the queue time, so a letter queued again moves to its
    // new time.
    row.queued = info.modified;
    return true;
}

QVector<OutboxRow> OutboxModel::currentRows()
{
    QVector<OutboxRow> rows;
    for (frmReply* window : writeWindows()) {
        const store::WriteInfoRecord& info = window->writeInfo();
        OutboxRow row;
        row.window = window;
        // A queue file outranks the mark: a letter that has one is shown as Queued or Typed
        // whatever outboxMark says.
        if (!info.QueueFile.isEmpty()) {
            row.state = client::Session.TypedQueueFiles.contains(info.QueueFile)
                ? OutboxState::Typed
                : OutboxState::Queued;
            if (readQueueFile(info.QueueFile, row)) {
                rows << row;
                continue;
            }
            // A queue file that cannot be read still stands for a queued letter.
        } else if (window->outboxMark() == OutboxMark::HeldBack) {
            row.state = OutboxState::HeldBack;
        } else if (window->outboxMark() == OutboxMark::Kept) {
            row.state = OutboxState::Kept;
        } else {
            continue; // a letter still being written
        }
        // Reached by held back and kept letters and by queued ones whose file failed to read.
        // Their queue time stays invalid, which leaves the Queued column empty.
        const store::LetterRecord letter = store::letterOf(*window);
        row.to = letter.To;
        row.subject = letter.Subject;
        row.attachment = letter.AttachedFile;
        // The letter is laid out in full just to measure it, so the size is that of the file it
        // would make.
        row.size = store::letterFileBytes(letter, store::LetterLayout::WriteWindow).size();
        rows << row;
    }
    return rows;
}

void OutboxModel::refresh()
{
    // A refresh called directly also answers a change still waiting on the timer.
    m_refresh.stop();
    const QVector<OutboxRow> rows = currentRows();
    // Rows whose letter has gone, from the last so that the numbers stay right.
    for (int r = int(m_rows.size()) - 1; r >= 0; --r) {
        const bool kept = std::any_of(rows.cbegin(), rows.cend(),
            [&](const OutboxRow& row) { return row.window == m_rows[r].window; });
        // A QPointer turns null when its window is destroyed; such a row has no letter left and
        // goes too.
        if (!kept || !m_rows[r].window) {
            // The row must leave m_rows between the begin and end calls, since the proxy and the
            // views follow these to keep their own indexes right. If rows 1 and 3 of four go, 3 is
            // removed first and 1 still has its number.
            beginRemoveRows({}, r, r);
            m_rows.removeAt(r);
            endRemoveRows();
        }
    }
    for (const OutboxRow& row : rows) {
        const auto at = std::find_if(m_rows.begin(), m_rows.end(),
            [&](const OutboxRow& known) { return known.window == row.window; });
        if (at == m_rows.end()) {
            // New rows go at the end, row 3 after rows 0 to 2; the proxy finds their place in the
            // sorted view.
            const int r = int(m_rows.size());
            beginInsertRows({}, r, r);
            m_rows.append(row);
            endInsertRows();
        } else if (!(*at == row)) {
            *at = row;
            const int r = int(at - m_rows.begin());
            // Sent for the whole row, and just when some field differs, so an unchanged letter
            // causes no sorting or repainting.
            emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
        }
    }
}

} // namespace windows
