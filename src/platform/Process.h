#pragma once

#include <QString>

// How the program ends at once after a fatal error.
namespace platform {

class Process {
public:
    virtual ~Process() = default;
    // Ends the program at once after a fatal message: no closing prompts, and the
    // letter files stay on the disk for the recovery at the next start.
    [[noreturn]] virtual void endAtOnce(int exitCode) = 0;
};

} // namespace platform
