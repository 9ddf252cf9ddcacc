#pragma once

#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"

#include <string>

// The saver's screen as an overlay over every window of an X11 display
// until the first input: a screensaver where no framework runs one.
TSaverScreenOpening OpenX11Overlay(const TSaverRequest& request);
