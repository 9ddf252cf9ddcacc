#pragma once

#include "platform/CommandLine.h"
#include "platform/SaverScreen.h"

#include <memory>

// Opens the screen the command line asks for (see TSaverCommandLine): the
// desktop's background or the overlay under the Wayland compositor
// WAYLAND_DISPLAY names, when no -display is given; else the X11 window, or
// the X11 desktop's background or overlay, on the display -display names or
// else DISPLAY. From here on
// the ending signals end the program at once with status 0. For
// --stop-background it ends the background that runs and opens nothing:
// the status is 0 when one ended, else 1. Whatever keeps a screen from
// being had is said on standard error here, the status returned.
TSaverScreenOpening OpenSaverScreen(const TCommandLine& commandLine);
