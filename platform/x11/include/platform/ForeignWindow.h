#pragma once

#include "platform/Bitmap.h"
#include "platform/CommandLine.h"
#include "platform/SaverCommandLine.h"

#include <chrono>
#include <memory>
#include <string>

class TWaylandBackground;

// Shows frames in an X11 window that another program owns, as screensaver
// frameworks hand one to the programs they run: each frame at the largest
// whole-number scale that fits the window, or its part on one monitor,
// centred (offsets rounded down), in sharp blocks on black, following the
// window when its size changes. It creates no window of its own. SIGTERM,
// SIGINT and SIGHUP (unless inherited as ignored) end the program at once
// with status 0, whatever it is doing; the window going away makes Wait say
// to end.

class TForeignWindow {
public:
    // The window a command line names, or, when it cannot be had, the status
    // to end with, its reason already said on standard error.
    struct TOpening {
        std::unique_ptr<TForeignWindow> Window;
        int Status = 0;
    };

    // Takes the window the command line asks for (see TSaverCommandLine) on
    // the display -display names or else DISPLAY. A malformed id is refused
    // as the command line refuses (2); a display or window that cannot be
    // had, or a window of no true-colour visual of 15 bits or more, ends
    // with 1. For --stop-background it ends the desktop's background that
    // runs and opens nothing: the status is 0 when one ended, else 1.
    static TOpening Open(const TCommandLine& commandLine);
    ~TForeignWindow();
    TForeignWindow(const TForeignWindow&) = delete;
    TForeignWindow& operator=(const TForeignWindow&) = delete;

    // The animations the window shows, each in a part of its own: one for
    // each monitor it spans (RandR's, or Xinerama's), each monitor's part
    // black where its frame does not reach; or one, in the whole window, for
    // a window within one monitor. It may change at every Wait, as the
    // window or the monitors do.
    int Animations() const;
    // True when the animation's frame is to be drawn now: on X11 unless, for
    // the desktop's background, other windows cover its part whole; on
    // Wayland when the compositor has asked for it and nothing known covers
    // the background, so that an output that is off or covered costs nothing.
    bool Wants(int animation) const;
    // Draws an animation's frame, enlarged and centred in its part, in the
    // window's own pixel format, only as much of it as the screen can show;
    // returns once the server has taken it. An animation beyond the count is
    // drawn nowhere.
    void Present(const TBitmap& frame, int animation = 0);
    // Handles the window's events for the given time, and then until some
    // animation is wanted, drawing the last frame again at once when the
    // window is exposed, resized or mapped, then returns true; or returns
    // false, at once, when the window has gone or another background has
    // taken over from this one.
    bool Wait(std::chrono::microseconds duration);

private:
    struct TWatch;
    TForeignWindow();

    // The ending signals, and on X11 the window and its frames.
    std::unique_ptr<TWatch> x_;
    // The desktop's background under a Wayland compositor, which stands in for the window.
    std::unique_ptr<TWaylandBackground> wayland_;
};
