#include "MailState.h"

namespace store {

void resetMailState()
{
    CurrentLetter = LetterRecord {};
    WriteInfo.clear();
    WriteWindowUpper = -1;
    QueueCounter = -1;
    SaveUnsent = true;
    Batch = IncomingBatch {};
}

} // namespace store
