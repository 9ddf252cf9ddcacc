#pragma once

#include "ChosenScreen.h"
#include "WmAtoms.h"

#include <xcb/xcb.h>

#include <string>

// What the saver's windows of its own (the background's, the overlay's)
// share: how they are named, and their size.
namespace OwnWindow {

// A connection of the window's own to the display named (empty: the one
// DISPLAY names), and the screen the name chose; where either cannot be
// had, no connection (none is left open) and why.
TScreenConnection Connect(const std::string& displayName);

// Titles the window "Metaballs", as every window manager reads it, and
// gives it the program's name as its instance and class.
void Name(const TWmAtoms& atoms, xcb_window_t window);

// Gives the window the root window's size, after the screen's changed.
void FitRoot(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root);

} // namespace OwnWindow
