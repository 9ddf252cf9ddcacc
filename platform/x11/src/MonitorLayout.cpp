/*
 * Rectangle arithmetic for placing animations and finding what stays visible. Overlapping monitors
 * are joined, then clipped to the window to give the animation areas; separately, an area is cut
 * into bands to find the parts that no rectangle covers.
 */
#include "MonitorLayout.h"

#include <algorithm>

namespace {

bool Empty(TArea area) { return area.Width <= 0 || area.Height <= 0; }

TArea BoundingBox(TArea a, TArea b)
{
    const int left = std::min(a.Left, b.Left);
    const int top = std::min(a.Top, b.Top);
    const int right = std::max(a.Left + a.Width, b.Left + b.Width);
    const int bottom = std::max(a.Top + a.Height, b.Top + b.Height);
    return {left, top, right - left, bottom - top};
}

// Monitors that show some of the same pixels (a projector mirroring part of
// a panel) joined into the rectangle around them, until none overlap.
std::vector<TArea> Joined(std::vector<TArea> monitors)
{
    // Each join restarts the search, as the grown box may now overlap a monitor already passed
    // over. It ends because every join removes one entry.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t first = 0; first < monitors.size() && !joined; ++first)
            for (std::size_t second = first + 1; second < monitors.size() && !joined; ++second)
                if (!Empty(Intersection(monitors[first], monitors[second]))) {
                    monitors[first] = BoundingBox(monitors[first], monitors[second]);
                    monitors.erase(monitors.begin() + static_cast<std::ptrdiff_t>(second));
                    joined = true;
                }
    }
    return monitors;
}

} // namespace

namespace MonitorLayout {

std::vector<TArea> AnimationAreas(const std::vector<TArea>& monitors, TArea window)
{
    std::vector<TArea> areas;
    for (const TArea& monitor : Joined(monitors)) {
        TArea part = Intersection(monitor, window);
        if (Empty(part)) continue;
        // From the monitors' coordinates to the window's own: a part at 1920 in a window at 1920
        // starts at 0.
        part.Left -= window.Left;
        part.Top -= window.Top;
        areas.push_back(part);
    }
    // With no part or just one, the animation gets the whole window, even where that monitor shows
    // less of it.
    if (areas.size() < 2) return {{0, 0, window.Width, window.Height}};
    return areas;
}

std::vector<TArea> Uncovered(TArea area, const std::vector<TArea>& covered)
{
    // In bands between the rows where a covered rectangle starts or ends,
    // each band's uncovered columns are the gaps between the covered ones.
    std::vector<int> rows{area.Top, area.Top + area.Height};
    std::vector<TArea> inside;
    for (const TArea& rectangle : covered) {
        const TArea part = Intersection(rectangle, area);
        if (Empty(part)) continue;
        inside.push_back(part);
        rows.push_back(part.Top);
        rows.push_back(part.Top + part.Height);
    }
    std::sort(rows.begin(), rows.end());
    // Equal rows would make bands of no height.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<TArea> uncovered;
    for (std::size_t band = 0; band + 1 < rows.size(); ++band) {
        const int top = rows[band];
        const int height = rows[band + 1] - top;
        std::vector<std::pair<int, int>> spans;
        // Every part's top and bottom are among the rows, so a part spans a band whole or not at
        // all.
        for (const TArea& part : inside)
            if (part.Top <= top && part.Top + part.Height >= top + height) spans.emplace_back(part.Left, part.Left + part.Width);
        std::sort(spans.begin(), spans.end());
        int left = area.Left;
        for (const auto& [start, end] : spans) {
            if (start > left) uncovered.push_back({left, top, start - left, height});
            // A span may lie within an earlier one: after 0 to 100, one from 20 to 50 must not
            // pull the edge back.
            left = std::max(left, end);
        }
        if (area.Left + area.Width > left) uncovered.push_back({left, top, area.Left + area.Width - left, height});
    }
    return uncovered;
}

} // namespace MonitorLayout
