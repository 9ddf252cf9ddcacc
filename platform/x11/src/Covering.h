#pragma once

#include "platform/Enlarge.h"

#include "WmAtoms.h"

#include <xcb/xcb.h>

#include <string>
#include <vector>

// The other windows over a child of the root window, as the server stacks
// them: what hides the desktop's background. Each look goes through the
// connection given; the atoms may be those of another connection to the
// same display.
namespace Covering {

struct TWindowOver {
    xcb_window_t Window;
    // What it covers, in root coordinates, border included: its box, or
    // the rectangles of its shape where it is shaped (SHAPE's bounding
    // region), which may be far less.
    std::vector<TArea> Areas;
};

// The root's children above the window that the screen shows and that
// draw opaquely: mapped and viewable, of the InputOutput class and not of
// 32-bit depth (whose alpha may let what lies below show through). Of a
// frame of 32-bit depth, what counts is the program's window inside it,
// where that is not of 32-bit depth or is the desktop's own window.
std::vector<TWindowOver> WindowsOver(xcb_connection_t* connection, const TWmAtoms& atoms, xcb_window_t root, xcb_window_t window);

// What a child of the root covers, given its box in root coordinates,
// border included: that box, or its shape's rectangles where it is shaped.
std::vector<TArea> ShapeOf(xcb_connection_t* connection, xcb_window_t window, TArea box, int borderWidth);

// The class (WM_CLASS's second string, in lower case) of the program whose
// desktop window (_NET_WM_WINDOW_TYPE_DESKTOP) this root's child is or
// holds in its frame; empty when it is no desktop window.
std::string DesktopProgramOf(xcb_connection_t* connection, const TWmAtoms& atoms, xcb_window_t window);

// What hides the background for a desktop program of this class (in lower
// case), and what would let the background show, in a sentence for
// standard error.
std::string WhyHidden(const std::string& desktopProgram);

} // namespace Covering
