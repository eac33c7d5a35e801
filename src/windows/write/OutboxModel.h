#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVector>

// The rows of the Outbox: every letter of the queue (the write windows that name a queue
// file, read from that file, which is what reaches the client) and every letter held
// back at a log-on or kept from a session, with what a user asks of an outgoing letter.
namespace windows {

class frmReply;

// Tells whoever shows the queue that it changed: a letter queued, queued again, taken
// back, held back, kept, discarded, typed into the client or sent.
class OutboxEvents : public QObject {
    Q_OBJECT
signals:
    void changed();
};
OutboxEvents& outboxEvents();

enum class OutboxState { Queued, HeldBack, Kept, Typed };
QString outboxStateText(OutboxState state);

struct OutboxRow {
    QPointer<frmReply> window;
    OutboxState state = OutboxState::Queued;
    QString to;
    QString subject;
    qint64 size = 0; // bytes of the queue file, or of the letter as it would be queued
    QString attachment; // full path
    QDateTime queued; // the queue file's time; invalid for a letter not queued

    bool operator==(const OutboxRow&) const = default;
};

class OutboxModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        StateColumn,
        ToColumn,
        SubjectColumn,
        SizeColumn,
        AttachmentColumn,
        QueuedColumn
    };
    static constexpr int ColumnCount = 6;
    // The role the sorting uses: numbers and times as themselves, texts folded in case.
    static constexpr int SortRole = Qt::UserRole;

    explicit OutboxModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const OutboxRow& rowAt(int row) const { return m_rows.at(row); }
    // Reads the rows afresh and tells the views what changed, row by row, so that a
    // selection stays on its letter. Runs by itself once the program is idle after
    // outboxChanged().
    void refresh();

private:
    QVector<OutboxRow> currentRows();
    bool readQueueFile(const QString& path, OutboxRow& row);

    QVector<OutboxRow> m_rows;
    QTimer m_refresh;
    // Queue files read before, by path, while their size and time stay the same.
    struct ReadFile {
        qint64 size;
        QDateTime modified;
        QString to;
        QString subject;
        QString attachment;
    };
    QHash<QString, ReadFile> m_read;
};

} // namespace windows
