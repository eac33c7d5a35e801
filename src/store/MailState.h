#pragma once

#include <QString>
#include <QVector>

// The mail store's program-wide state: the letter record, and the counters and flags of
// incoming mail. The queue's counters are in Queue.h; each write window holds its own
// queue state.
namespace store {

// One letter as seven text fields, in this order. Window fields hold Unicode;
// the letter files hold UTF-8 (see LetterText.h for the conversions).
struct LetterRecord {
    QString Date;
    QString To;
    QString CC;
    QString Subject;
    QString From;
    QString AttachedFile;
    QString Body;
};

// The incoming batch: the letters captured in this run's sessions or found on the disk
// at the start, files "~in000.bby" up to number IncomingUpper.
struct IncomingBatch {
    int IncomingUpper = -1; // -1 while the batch is empty
    // The last letter that a session's end (or the start's recovery) has taken in; the
    // letters after it were captured in the session under way.
    int IncomingProcessed = -1;
    int CurrentIncoming = 0; // the letter the read window shows
    QVector<bool> IncomingArchived; // 0 to IncomingUpper
    QVector<bool> IncomingDeleted; // 0 to IncomingUpper
};

// Written only by store's incoming routines (Incoming.h, Recovery.h), which the capture,
// the session's end, the archive and the read window call; everyone else reads it.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
inline IncomingBatch Batch;

// Gives every value above its start value; the main window's load calls it, and so do
// the tests.
void resetMailState();

} // namespace store
