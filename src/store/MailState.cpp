/*
 * Assigns the start values again; an upper bound of -1 means that no index is in use.
 */
#include "MailState.h"

namespace store {

void resetMailState()
{
    CurrentLetter = LetterRecord {};
    WriteInfo.clear();
    WriteWindowUpper = -1;
    QueueCounter = -1;
    SaveUnsent = true;
    IncomingUpper = -1;
    IncomingProcessed = -1;
    CurrentIncoming = 0;
    IncomingArchived.clear();
    IncomingDeleted.clear();
}

} // namespace store
