#pragma once

#include "platform/CommandLine.h"

#include <optional>

// The whole of a screensaver program that frameworks start, the saver mode
// alone with no window of its own: reads the command line (the program's
// name, version, summary and options as given; its description is the
// screensaver program's), runs the saver, and refuses a command line that
// names no window to draw in. Returns the status to end with.
int RunScreensaverProgram(int argc, char** argv, TProgramAbout about, std::optional<int> (*runAsSaver)(const TCommandLine&));
