#pragma once

#include "FakeSystem.h"
#include "FakeVolumes.h"
#include "RecordingHelp.h"
#include "RecordingNotifications.h"
#include "RecordingProcess.h"
#include "RecordingWindowSystem.h"
#include "ScriptedMessageBoxes.h"

#include "platform/Platform.h"
#include "platform/ProfileStore.h"

#include <memory>

// The tests' environment: every double of the platform, installed for the lifetime of one
// object: scripted message boxes, a program end that throws, fixed system facts, recording
// help, fixed volumes and a recording window system. A test that needs a file layer or a
// settings file of its own installs it with setFiles or useProfileFile. The destructor puts
// every accessor back on its production backend, so that no double outlives the test.
namespace platform {

class TestEnvironment {
public:
    TestEnvironment()
    {
        setMessageBoxes(&boxes);
        setProcess(&process);
        setSystem(&system);
        setHelp(&help);
        setVolumes(&volumes);
        setWindowSystem(&windowSystem);
        setNotifications(&notifications);
    }
    ~TestEnvironment()
    {
        setFiles(nullptr);
        setProfile(nullptr);
        setMessageBoxes(nullptr);
        setProcess(nullptr);
        setSystem(nullptr);
        setHelp(nullptr);
        setVolumes(nullptr);
        setWindowSystem(nullptr);
        setNotifications(nullptr);
    }
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    // The settings file at `path` (made when first written), installed until the end.
    ProfileStore& useProfileFile(const QString& path)
    {
        m_profile = createProfileFile(path);
        setProfile(m_profile.get());
        return *m_profile;
    }

    ScriptedMessageBoxes boxes;
    RecordingProcess process;
    FakeSystem system;
    RecordingHelp help;
    FakeVolumes volumes;
    RecordingWindowSystem windowSystem;
    RecordingNotifications notifications;

private:
    std::unique_ptr<ProfileStore> m_profile;
};

} // namespace platform
