#pragma once

#include "platform/Enlarge.h"

#include <vector>

// Where a window spanning several monitors shows its animations, worked out
// from plain rectangles, with no X server.
namespace MonitorLayout {

// The part of the window (left, top, width and height in root coordinates)
// that each monitor (root coordinates) shows, in the window's own
// coordinates, in the monitors' order. Monitors that show some of the same
// pixels (a mirror, or a projector showing part of a panel) share one part,
// the rectangle around them; a monitor that shows none of the window has
// none. Where fewer than two parts are left, the whole window is the one.
std::vector<TArea> AnimationAreas(const std::vector<TArea>& monitors, TArea window);

// The area less the rectangles covered, as rectangles that do not overlap.
std::vector<TArea> Uncovered(TArea area, const std::vector<TArea>& covered);

} // namespace MonitorLayout
