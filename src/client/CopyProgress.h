#pragma once

#include "platform/WindowSystem.h"

#include <QSize>
#include <QString>

#include <optional>

// What the copying into the client tells while it types the letters, and the user's
// wish to stop after the letter being typed. The session's windows (SessionWindows.h)
// give a window that shows it; without one nothing is shown and the copying never stops
// early.
namespace client {

// The steps of one letter, in the order they are typed.
enum class CopyStep {
    Composition, // a new composition window of the client
    To,
    CC,
    Subject,
    Text,
    AttachButton,
    FileDialog, // the attachment's path in the client's file dialog, until it has closed
};
inline constexpr int CopyStepCount = int(CopyStep::FileDialog) + 1;

class CopyProgress {
public:
    virtual ~CopyProgress() = default;

    // Letter `number` (from 1) of `count` is about to be typed into the client, whose
    // window has the rectangle `client`. Returns the rectangle the progress takes on the
    // screen, so that the pointer, confined to the client, can still reach its button.
    virtual std::optional<platform::WindowRect> letterStarts(
        int number, int count, const platform::WindowRect& client)
        = 0;
    // The letter's next step; `attachment` names the attached file in its two steps.
    virtual void stepReached(CopyStep step, const QString& attachment) = 0;
    // Asked once a letter is wholly typed: whether the user asked to stop after it.
    virtual bool stopRequested() = 0;
    // The copying is over, whichever way it ended; before any message of its own.
    virtual void copyingEnds() = 0;
};

// Nothing to show and nothing to stop: a copying without Postlyne's windows.
CopyProgress& noCopyProgress();

// Where a progress window of `size` goes: beside the client's window (right of it, then
// left, below, above), inside the screen and off the on-line panel when it is shown, so
// that it never covers a composition window of the client. When the screen has no room
// beside the client, it lies in the client's bottom right corner, away from where the
// client opens its composition windows.
platform::WindowRect progressPlace(const platform::WindowRect& client,
    const std::optional<platform::WindowRect>& panel, QSize size, QSize screen);

// The smallest rectangle that holds both.
platform::WindowRect unitedRect(const platform::WindowRect& a, const platform::WindowRect& b);

} // namespace client
