/*
 * Resets the incoming state by assigning a fresh batch: IncomingUpper -1, no flags.
 */
#include "MailState.h"

#include "Queue.h"

namespace store {

void resetMailState()
{
    resetQueueCounters();
    Batch = IncomingBatch {};
}

} // namespace store
