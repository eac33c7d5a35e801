#pragma once

#include <QString>
#include <QVector>

// The mail store's program-wide state: the letter record, the queue state of the
// write windows, and the counters and flags of incoming mail.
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

// The one record that ReadLetter fills; callers copy from it at once.
inline LetterRecord CurrentLetter;

// The queue state of one open write window.
struct WriteInfoRecord {
    bool Dirty = true;
    QString QueueFile; // full path; empty while never queued
    bool ArchiveWhenSent = false;
    QString AttachedFile;
};

// Parallel to the windows layer's WriteWindows; indexed 0 to WriteWindowUpper.
inline QVector<WriteInfoRecord> WriteInfo;
inline int WriteWindowUpper = -1;

inline int QueueCounter = -1;
inline bool SaveUnsent = true;

inline int IncomingUpper = -1;
inline int IncomingProcessed = -1;
inline int CurrentIncoming = 0;
inline QVector<bool> IncomingArchived; // 0 to IncomingUpper
inline QVector<bool> IncomingDeleted; // 0 to IncomingUpper

// Gives every value above its start value; the main window's load calls it, and so do
// the tests.
void resetMailState();

} // namespace store
