#pragma once

#include "platform/Enlarge.h"

#include <xcb/xcb.h>

#include <vector>

// The monitors of the screen whose root window this is, in root
// coordinates: RandR's (1.5) where it tells of two or more, or else
// Xinerama's heads where it is active with two or more (a server that joins
// screens with Xinerama tells RandR of the first alone); otherwise none, the
// screen being one monitor.
std::vector<TArea> MonitorsOf(xcb_connection_t* connection, xcb_window_t root);

// Asks for the event that says the monitors changed, where RandR is there;
// returns its event type, or 0 where there is none to watch.
int WatchMonitors(xcb_connection_t* connection, xcb_window_t root);
