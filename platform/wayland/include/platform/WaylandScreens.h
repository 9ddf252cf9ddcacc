#pragma once

#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"

#include <string>

// The saver's screens in a Wayland session (the compositor WAYLAND_DISPLAY
// names): the desktop's background or the overlay, each on its layer of
// the compositor (see TWaylandLayerScreen), or, asked to end the
// background, the end of the background and the overlay that run, which
// opens nothing: status 0 when one ended, else 1. A window another program
// owns is X11's alone, and refused here with status 2.
TSaverScreenOpening OpenWaylandScreen(const TSaverRequest& request);

// True in a Wayland session (WAYLAND_DISPLAY set) for a request of windows
// of its own that names no X display: there an X11 window of its own would
// be an ordinary window among the others, and the layers over and below
// them are the compositor's.
bool WaylandServes(const TSaverRequest& request);
