#pragma once

// The start-up recovery of incoming mail: leftover incoming files of a run that
// did not end in order, and the letters an earlier run kept for this one, become
// the incoming letters 000, 001, ... of this run.
namespace store {

// Renumbers the leftover incoming files "~in###.bby" (and the recovery names
// "~in###.byy" of a recovery that was itself interrupted) from IncomingUpper + 1
// without gaps, through the recovery names. Sets IncomingUpper, the flag arrays
// and IncomingProcessed.
void RecoverMail();

// Turns the next-session files "~in$a###.bby" / "~in$n###.bby" into incoming
// files after the recovered ones, in the order of their numbers; "~in$a" letters
// count as archived. Then deletes next-session names that are no letters of ours.
void OldInMail();

} // namespace store
