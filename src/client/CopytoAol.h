#pragma once

#include "ClientState.h"
#include "SessionWindows.h"
#include "store/Queue.h"
#include "store/SessionEnd.h"

#include <QString>
#include <QVector>

// Copying the queued letters into the client at log-on, and the outgoing half of
// the end of an on-line session.
namespace client {

// The marker in a kept letter's From that its window had an attachment.
inline const QString AttachedFileMarker = QStringLiteral("Attached File");

inline const QString UnableToCopyText = QStringLiteral("Unable to copy outgoing letter(s).");
inline const QString SentAllQuestion
    = QStringLiteral("Were you able to send all the mail that was copied to AOL?");

// How the copying ended.
struct CopyResult {
    enum Outcome {
        Copied, // every queued letter typed, or "Unable to copy outgoing letter(s)." shown: the
                // log-on goes on
        KeptBack, // the user kept a letter back for editing; nothing was typed
        ClientGone, // the client went away in the middle; nothing more was sent
        NoClient, // the client did not come up (`problem` says why; empty: its start was
                  // cancelled, and nothing was shown); "Unable to copy outgoing letter(s)." has
                  // been shown
    };
    Outcome outcome = Copied;
    QString problem;
    // The client came up for the copying: the rest of the log-on works with it.
    bool clientUp = false;
};

// Settles every write window (DirtyMail) and types each queued letter into a new
// composition window of the client, starting the client for the first one when it
// does not run, and telling the session windows' copyProgress() how far it is. When the user asks
// to stop after the letter being typed, the copying ends there (Copied): the letters not typed stay
// queued, and the log-on goes on.
CopyResult CopytoAol();

// The outgoing half of FinishSession, in three steps around the record of the end.
// "Were you able to send all the mail that was copied to AOL?" (default No), asked
// only when write windows are open and a letter reached the client; true on Yes.
bool sentMailConfirmed();

// What the end of the session does with the letter of one write window.
enum class LetterFate {
    Stays, // as it is: its window stays open, its queue file (if any) stays
    Sent, // went: archived where its window asks for it, window closed, queue file deleted
    Reopened, // never queued, after a Yes: back in a fresh minimised window
};

struct LetterEnd {
    OpenLetter window;
    LetterFate fate = LetterFate::Stays;
};

struct OutgoingEnd {
    QVector<LetterEnd> letters; // one for each write window, in window order
    bool allWent = false; // the Yes: the queue numbering starts again
    bool changesAnything() const;
};

// The question and its answer. Yes: the letters typed into the client count as sent,
// never-queued letters come back in fresh windows, and queued letters that never reached
// the client stay queued. No: the letters typed into the client are offered in a list
// (the session windows' sentLetterChoice()) to tick the ones that went; only those count as sent.
// With a single letter in the client the No says that it did not go, and nothing is listed.
OutgoingEnd whichMailWent();
// Writes down what the half will change: the outgoing archive's entries of the sent
// letters whose windows ask for it, and the queue files that go (after a Yes every one
// but those of the letters that stay; else those of the sent letters).
void planOutgoingMail(store::SessionEnd& end, const OutgoingEnd& outgoing);
// After the record is written: the sent letters archived where their window asks for it
// and their windows closed, never-queued letters reopened after a Yes, and the queue
// files of `end` deleted.
void finishOutgoingMail(const store::SessionEnd& end, const OutgoingEnd& outgoing);

} // namespace client
