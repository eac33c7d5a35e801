#pragma once

// Loading one incoming letter for the read window, with the disk prompts: the
// file step of StepThroughMail. The window part is in windows/FRMMAIL.
namespace mailtext {

enum class LoadOutcome {
    Loaded, // CurrentLetter holds the letter
    GaveUp, // the user gave up at a disk prompt: the window keeps what it showed
    Corrupted, // CurrentLetter holds what was read so far; the letter is marked
               // archived so that it is never appended to the archive
};

// Reads incoming letter `number` into store::CurrentLetter. A letter that cannot
// be read as one beeps. Ends the program on an error no prompt resolves
// ("Unexpected Error # N in StepThroughMail.").
LoadOutcome loadIncomingLetter(int number);

} // namespace mailtext
