#pragma once

#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"

#include <string>

// The saver's screen as the X11 desktop's background.
TSaverScreenOpening OpenDesktopBackground(const TSaverRequest& request);
