/*
 * Keeps the notes in call order and answers notify() with serviceRuns; a note is kept even when a
 * test sets that to false.
 */
#pragma once

#include "platform/Notifications.h"

#include <vector>

namespace platform {

// Desktop notifications for tests: records each note.
class RecordingNotifications : public Notifications {
public:
    struct Note {
        QString summary;
        QString body;
    };
    bool notify(const QString& summary, const QString& body) override
    {
        notes.push_back({ summary, body });
        return serviceRuns;
    }
    std::vector<Note> notes;
    bool serviceRuns = true;
};

} // namespace platform
