#pragma once

#include "platform/Enlarge.h"

#include <vector>

// Where a window spanning several monitors shows its animations, worked out
// from plain rectangles, with no X server.
namespace MonitorLayout {

// The part of the window (left, top, width and height in root coordinates)
// that each monitor (root coordinates) shows, in the window's own
// coordinates, in the monitors' order; a monitor that shows none of it, or
// exactly what an earlier one shows (a mirror), has none. Where fewer than
// two monitors show a part, the whole window is the one part.
std::vector<TArea> AnimationAreas(const std::vector<TArea>& monitors, TArea window);

// The area less the rectangles covered, as rectangles that do not overlap.
std::vector<TArea> Uncovered(TArea area, const std::vector<TArea>& covered);

} // namespace MonitorLayout
