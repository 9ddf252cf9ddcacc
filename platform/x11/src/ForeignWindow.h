#pragma once

#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"

#include <string>

// The saver's screen in a window another program owns: the one the request
// names on the display it names (or else DISPLAY's).
TSaverScreenOpening OpenForeignWindow(const TSaverRequest& request);
