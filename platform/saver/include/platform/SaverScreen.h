#pragma once

#include "platform/Bitmap.h"
#include "platform/Opening.h"

#include <chrono>
#include <memory>
#include <string>

// What the screensaver mode draws on, whichever windowing system shows it:
// a window another program owns, the desktop's background on X11, or the
// desktop's background under a Wayland compositor. It shows one or more
// animations, each in a part of its own (a monitor's, an output's), and
// says which of them it wants a frame of.
class TSaverScreen {
public:
    virtual ~TSaverScreen() = default;

    // The animations it shows; it may change at every Wait, as windows,
    // monitors or outputs do.
    virtual int Animations() const = 0;
    // True when the animation's frame is to be drawn now; false where nothing
    // would show it (a part covered whole, an output the compositor asks no
    // frame of), so that it costs nothing.
    virtual bool Wants(int animation) const = 0;
    // Draws an animation's frame, enlarged and centred in its part; nothing
    // for one that is not wanted or beyond the count.
    virtual void Present(const TBitmap& frame, int animation) = 0;
    // Handles the windowing system's events for at least the given time, and
    // then until some animation is wanted, and returns true; or returns
    // false, at once, when what it draws on has gone or another background
    // has taken over from this one, or when its connection has broken.
    virtual bool Wait(std::chrono::microseconds duration) = 0;
    // True once the connection to the display or compositor has broken,
    // which it has said on standard error: the program is to end with 1.
    virtual bool Broken() const = 0;

protected:
    TSaverScreen() = default;
    TSaverScreen(const TSaverScreen&) = delete;
    TSaverScreen& operator=(const TSaverScreen&) = delete;
};

// The screen a request opens; or none, why not (empty when nothing is to
// be said) and the status to end with, in the one shape every opening
// has. A request to end the background that runs opens none by design:
// status 0 when one ended.
using TSaverScreenOpening = TOpening<TSaverScreen>;
