#pragma once

#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"

#include <string>

// The saver's screen as the X11 desktop's background, or, for the request
// to end it, the end of the background and the overlay that run.
TSaverScreenOpening OpenDesktopBackground(const TSaverRequest& request, const std::string& programName);
