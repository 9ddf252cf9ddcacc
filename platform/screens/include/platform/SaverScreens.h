#pragma once

#include "platform/CommandLine.h"
#include "platform/SaverLoop.h"
#include "platform/SaverScreen.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The screensaver mode of a viewer, the same for every viewer: refuses the
// viewer's own saver options (named) where the mode takes none, and, where
// the command line asks for the mode (see TSaverCommandLine), opens the
// screen and runs the saver's loop over the viewer's animations with this
// pause between frames, until the screen goes. The screen is the desktop's
// background or the overlay under the Wayland compositor WAYLAND_DISPLAY
// names, when no -display is given; else the X11 window, or the X11
// desktop's background or overlay, on the display -display names or else
// DISPLAY. For --stop-background it ends the background that runs and opens
// nothing: the status is 0 when one ended, else 1. With --idle it shows the
// overlay each time the GNOME session is idle, until its session bus
// breaks. Whatever keeps a screen from being had is said on standard
// error. Returns the status to end with; nothing where the command line
// asks for the viewer's window.
std::optional<int> RunSaverMode(const TCommandLine& commandLine, std::vector<std::string> viewerOptions,
                                const std::function<std::unique_ptr<TSaverAnimation>()>& newAnimation, std::chrono::microseconds pause);
