#pragma once

#include "platform/CommandLine.h"

#include <optional>
#include <vector>

namespace quellet {

// The fast viewer as a screensaver program: drawn into a window another
// program owns, named by --window-id or --root, or into windows of its own
// as the desktop's background (--background) or the overlay (--overlay), at
// its usual 100 ms a frame, in outlines or, with --solid, in filled shapes.

// The command line options of the screensaver mode.
std::vector<TOption> SaverOptions();

// Runs the animation in the window the command line names, until told to
// end, and returns the exit status; returns nothing when the command line
// asks for no screensaver, so that the program opens its own window.
std::optional<int> RunAsSaver(const TCommandLine& commandLine);

} // namespace quellet
