#pragma once

#include "platform/CommandLine.h"
#include "platform/Opening.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Whether the frames drawn per second show in the window's bottom-left corner.
enum class TFrameRate { Hidden, Shown };

// Whether the mode draws into a window another program owns, into windows
// of its own below every other, as the desktop's background, or into
// windows of its own over every other until the first input; or ends the
// desktop's background and the overlay that run.
enum class TSaverTarget { GivenWindow, Background, Overlay, StopBackground };

// What a screensaver's command line and environment ask it to draw into.
struct TSaverRequest {
    TSaverTarget Target = TSaverTarget::GivenWindow;
    unsigned long WindowId = 0;                 // 0: the root window
    TFrameRate FrameRate = TFrameRate::Hidden;  // --fps
    std::string DisplayName;                    // -display's, or empty for DISPLAY's
    std::vector<std::string> Arguments;         // the command line's words, to start the program again with
    std::optional<std::chrono::seconds> IdleTime;  // --idle's: the overlay each time the session is idle so long
};

// The screensaver mode's part of a command line, declared once for both
// viewers: --root and --window-id, which name the window, --background and
// --overlay, which ask for windows of its own, --stop-background, and --fps. Each
// viewer adds its own options (--delay, --solid), which say how to draw, and
// reads them itself; which mode takes which option is told here alone.
class TSaverCommandLine {
public:
    // The options, for the program's declaration.
    static std::vector<TOption> Options();
    // True when the command line names a window to draw in, or asks for the
    // background, the overlay or their end, so that the program runs in the
    // screensaver mode.
    static bool Requested(const TCommandLine& commandLine);
    // Refuses the first option given that the mode the command line asks
    // for does not use, and returns the status to end with (2); returns
    // nothing when it uses them all. The modes that draw (in a window named,
    // the background, the overlay) take --fps and the viewer's own options,
    // which are the names given; the viewer's own window and
    // --stop-background take none of them, and each mode refuses the options
    // that ask for another.
    static std::optional<int> RefuseIgnored(const TCommandLine& commandLine, const std::vector<std::string>& viewerOptions);

    // The request of a command line that names a window: the window
    // --window-id names or, for --root, the one XSCREENSAVER_WINDOW names or
    // else the root window; or the background or the overlay, which take
    // neither. When it cannot be read, none, and the status to end with,
    // its reason already said on standard error: 2 for a malformed id or an
    // option the mode does not use (of the saver's own, as RefuseIgnored
    // refuses them), as the command line refuses, 1 for a variable that
    // names no window.
    static TOpening<TSaverRequest> Read(const TCommandLine& commandLine);

    // Returns the window id a command line or XSCREENSAVER_WINDOW gives:
    // decimal, or hexadecimal after 0x, within the 29 bits of X ids.
    static std::optional<unsigned long> ParseWindowId(const std::string& text);
};
