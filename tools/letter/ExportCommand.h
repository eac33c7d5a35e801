#pragma once

// `postlyne-letter export`: letter files and archive files as messages in an mbox or a
// Maildir, for any mail client.
namespace lettertool {

extern const char ExportUsage[];

// Runs the command over its arguments (those after "export"). Returns the exit status:
// 0 when every letter was exported, 1 when any could not be read or written, 2 for bad
// usage.
int exportCommand(int argc, char** argv);

} // namespace lettertool
