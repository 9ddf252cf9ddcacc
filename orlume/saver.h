#pragma once

#include "platform/CommandLine.h"

#include <optional>
#include <vector>

namespace orlume {

// The smooth viewer as a screensaver program: drawn into a window another
// program owns, named by --window-id or --root, or into windows of its own
// as the desktop's background (--background) or the overlay (--overlay),
// with a pause of --delay microseconds between frames.

// The command line options of the screensaver mode.
std::vector<TOption> SaverOptions();

// Runs the animation in the window the command line names, until told to
// end, and returns the exit status; returns nothing when the command line
// asks for no screensaver, so that the program opens its own window.
std::optional<int> RunAsSaver(const TCommandLine& commandLine);

} // namespace orlume
