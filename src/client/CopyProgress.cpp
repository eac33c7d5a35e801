#include "CopyProgress.h"

#include <algorithm>

namespace client {

namespace {

    class NoCopyProgress : public CopyProgress {
    public:
        std::optional<platform::WindowRect> letterStarts(
            int, int, const platform::WindowRect&) override
        {
            // Without a rectangle the caller confines the pointer to the client alone.
            return std::nullopt;
        }
        void stepReached(CopyStep, const QString&) override { }
        bool stopRequested() override { return false; }
        void copyingEnds() override { }
    };

    // The gap between the client's window and the progress beside it.
    constexpr int Gap = 4;

    bool overlaps(const platform::WindowRect& a, const platform::WindowRect& b)
    {
        // Strict comparisons: rectangles that only share an edge do not overlap.
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    platform::WindowRect rectAt(int left, int top, QSize size)
    {
        return { left, top, left + size.width(), top + size.height() };
    }

} // namespace

CopyProgress& noCopyProgress()
{
    static NoCopyProgress none;
    return none;
}

platform::WindowRect progressPlace(const platform::WindowRect& r,
    const std::optional<platform::WindowRect>& panel, QSize size, QSize screen)
{
    const int w = size.width();
    const int h = size.height();
    // The low bound wins when high falls below it, so a window larger than the screen starts at 0.
    auto within = [](int value, int low, int high) { return std::max(low, std::min(value, high)); };
    // Beside the client, level with its bottom edge or its right edge, and kept inside
    // the screen along that edge.
    const int sideTop = within(r.bottom - h, 0, screen.height() - h);
    const int rowLeft = within(r.right - w, 0, screen.width() - w);
    struct Candidate {
        bool fits;
        platform::WindowRect rect;
    };
    const Candidate candidates[] = {
        { r.right + Gap + w <= screen.width(), rectAt(r.right + Gap, sideTop, size) },
        { r.left - Gap - w >= 0, rectAt(r.left - Gap - w, sideTop, size) },
        { r.bottom + Gap + h <= screen.height(), rectAt(rowLeft, r.bottom + Gap, size) },
        { r.top - Gap - h >= 0, rectAt(rowLeft, r.top - Gap - h, size) },
    };
    // The first side with room and clear of the panel wins: with r.right 700, width 200 and a
    // screen 1000 wide, the right side needs 904 and fits.
    for (const Candidate& candidate : candidates) {
        if (candidate.fits && !(panel && overlaps(candidate.rect, *panel)))
            return candidate.rect;
    }
    // The client fills the screen: its bottom right corner, above the panel when the
    // panel lies there.
    const int right = std::min(r.right, screen.width()) - 2 * Gap;
    const int bottom = std::min(r.bottom, screen.height()) - 2 * Gap;
    // For a client filling 1024 by 768 and a size of 200 by 100, this gives left 816 and top 660.
    platform::WindowRect inside = rectAt(std::max(0, right - w), std::max(0, bottom - h), size);
    // Only the top changes: a panel starting at 700 puts a window 100 high at 596.
    if (panel && overlaps(inside, *panel))
        inside = rectAt(inside.left, std::max(0, panel->top - Gap - h), size);
    return inside;
}

platform::WindowRect unitedRect(const platform::WindowRect& a, const platform::WindowRect& b)
{
    // The result also spans the gap between the two, so a pointer confined to it can cross from
    // one to the other.
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

} // namespace client
