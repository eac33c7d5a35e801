#pragma once

#include <QString>

// How the program ends at once after a fatal error, and the double that lets tests see it.
namespace platform {

// Thrown by the test double of endAtOnce, so that a test can catch the end of the program.
struct ProgramEnded {
    int exitCode;
};

class Process {
public:
    virtual ~Process() = default;
    // Ends the program at once after a fatal message: no closing prompts, and the
    // letter files stay on the disk for the recovery at the next start.
    [[noreturn]] virtual void endAtOnce(int exitCode) = 0;
};

class RecordingProcess : public Process {
public:
    [[noreturn]] void endAtOnce(int exitCode) override
    {
        ++endCount;
        throw ProgramEnded { exitCode };
    }
    int endCount = 0;
};

} // namespace platform
