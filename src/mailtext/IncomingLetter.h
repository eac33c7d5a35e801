#pragma once

// Loading one incoming letter for the read window, with the disk prompts: the
// file step of StepThroughMail. The window part is in windows/FRMMAIL.
#include "store/MailState.h"

namespace mailtext {

enum class LoadOutcome {
    Loaded, // the letter is read
    GaveUp, // the user gave up at a disk prompt: the window keeps what it showed
    Corrupted, // what was read so far is there; the letter is marked
               // archived so that it is never appended to the archive
};

struct IncomingLoad {
    LoadOutcome outcome = LoadOutcome::GaveUp;
    store::LetterRecord letter;
};

// Reads incoming letter `number`. A letter that cannot
// be read as one beeps. Ends the program on an error no prompt resolves
// ("Unexpected Error # N in StepThroughMail.").
IncomingLoad loadIncomingLetter(int number);

} // namespace mailtext
