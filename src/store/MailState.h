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

inline int IncomingUpper = -1;
inline int IncomingProcessed = -1;
inline int CurrentIncoming = 0;
inline QVector<bool> IncomingArchived; // 0 to IncomingUpper
inline QVector<bool> IncomingDeleted; // 0 to IncomingUpper

// Gives every value above its start value; the main window's load calls it, and so do
// the tests.
void resetMailState();

} // namespace store
