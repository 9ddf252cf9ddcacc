#pragma once

#include "WmAtoms.h"

#include <xcb/xcb.h>

#include <string>

// The name the running window manager gives itself (_NET_WM_NAME on the
// window _NET_SUPPORTING_WM_CHECK names on the root window), such as
// "GNOME Shell" for GNOME's mutter; empty where none says or the window it
// names is gone.
std::string WindowManagerName(const TWmAtoms& atoms, xcb_window_t root);
