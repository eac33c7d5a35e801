#include "MailState.h"

#include "Queue.h"

namespace store {

void resetMailState()
{
    resetQueueCounters();
    IncomingUpper = -1;
    IncomingProcessed = -1;
    CurrentIncoming = 0;
    IncomingArchived.clear();
    IncomingDeleted.clear();
}

} // namespace store
