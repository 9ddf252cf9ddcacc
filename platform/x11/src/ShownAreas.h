#pragma once

#include "platform/Enlarge.h"

#include <xcb/xcb.h>

#include <optional>
#include <vector>

// What of a window the screen shows, in the window's own coordinates: the
// part of it within the root window, and each animation's part, one per
// monitor the window spans, or the whole window within one monitor.
struct TShownAreas {
    TArea Visible{};
    std::vector<TArea> Animations;
};

// Where the window lies on its root now, as the server tells (RandR's
// monitors, or Xinerama's); none when it cannot tell, as of a window gone.
std::optional<TShownAreas> FindShownAreas(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root);
