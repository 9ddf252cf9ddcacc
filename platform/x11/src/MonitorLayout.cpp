#include "MonitorLayout.h"

#include <algorithm>

namespace {

bool Empty(TArea area) { return area.Width <= 0 || area.Height <= 0; }

} // namespace

namespace MonitorLayout {

std::vector<TArea> AnimationAreas(const std::vector<TArea>& monitors, TArea window)
{
    std::vector<TArea> areas;
    for (const TArea& monitor : monitors) {
        TArea part = Intersection(monitor, window);
        if (Empty(part)) continue;
        part.Left -= window.Left;
        part.Top -= window.Top;
        if (std::none_of(areas.begin(), areas.end(), [&](const TArea& area) { return area == part; })) areas.push_back(part);
    }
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
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<TArea> uncovered;
    for (std::size_t band = 0; band + 1 < rows.size(); ++band) {
        const int top = rows[band];
        const int height = rows[band + 1] - top;
        std::vector<std::pair<int, int>> spans;
        for (const TArea& part : inside)
            if (part.Top <= top && part.Top + part.Height >= top + height) spans.emplace_back(part.Left, part.Left + part.Width);
        std::sort(spans.begin(), spans.end());
        int left = area.Left;
        for (const auto& [start, end] : spans) {
            if (start > left) uncovered.push_back({left, top, start - left, height});
            left = std::max(left, end);
        }
        if (area.Left + area.Width > left) uncovered.push_back({left, top, area.Left + area.Width - left, height});
    }
    return uncovered;
}

} // namespace MonitorLayout
