#pragma once

#include "platform/Process.h"

namespace platform {

// Thrown by RecordingProcess::endAtOnce, so that a test can catch the end of the program.
struct ProgramEnded {
    int exitCode;
};

// The end of the program for tests: counted, and thrown instead of ending the test.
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
