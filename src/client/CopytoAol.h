#pragma once

#include "ClientState.h"
#include "store/Queue.h"
#include "store/SessionEnd.h"

#include <QString>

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
// composition window of the client, starting the client for the first one when
// it does not run.
CopyResult CopytoAol();

// The outgoing half of FinishSession, in three steps around the record of the end.
// "Were you able to send all the mail that was copied to AOL?" (default No), asked
// only when write windows are open and a letter reached the client; true on Yes.
bool sentMailConfirmed();
// Writes down what the half will change once the mail counts as sent: the outgoing
// archive's entries of the queued letters whose windows ask for it, and every queue file.
void planOutgoingMail(store::SessionEnd& end);
// After the Yes, the record written: the copied letters count as sent (archived where
// their window asks for it, windows closed), never-queued letters come back in fresh
// minimised windows, and the queue files of `end` are deleted.
void finishOutgoingMail(const store::SessionEnd& end);

} // namespace client
