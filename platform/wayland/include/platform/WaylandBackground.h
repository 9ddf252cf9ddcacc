#pragma once

#include "platform/Bitmap.h"
#include "platform/Opening.h"
#include "platform/SaverScreen.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The connection and the outputs, known to the source file alone.
struct TWaylandBackgroundState;

// Frames as the desktop's background under a Wayland compositor: a surface
// on the compositor's background layer (wlr-layer-shell) for each output,
// over all of it, taking no input, each showing an animation of its own at
// the largest whole scale that fits the output's device pixels, centred on
// black (at an output scale of no whole number, through a viewport onto a
// buffer of the output's mode). Outputs may come, go, and change size or
// scale at any time. A frame is drawn only when the compositor has asked
// for one (a frame callback), so that an output that is off or covered
// costs nothing. SIGTERM, SIGINT and SIGHUP (unless inherited as ignored)
// end the program at once with status 0, whatever it is doing.
class TWaylandBackground final : public TSaverScreen {
public:
    // Connects to the compositor WAYLAND_DISPLAY names, and takes over from
    // the background that runs in its session, if any; refuses a compositor
    // that offers no layer shell, or no shared memory buffers. A program
    // known to cover the background (sway's wallpaper) is named on standard
    // error, after the program's name, once; no frame is drawn while it runs.
    static TOpening<TWaylandBackground> Open(const std::string& programName);
    // Ends the background that runs in the session, and waits until it has;
    // the status to end with (0 when one ended) and what to say, if anything.
    struct TStopping {
        int Status = 0;
        std::string Said;
    };
    static TStopping Stop();
    ~TWaylandBackground() override;

    // One animation per output, in the order the outputs came.
    int Animations() const override;
    // True when the compositor waits for a frame of this animation.
    bool Wants(int animation) const override;
    void Present(const TBitmap& frame, int animation) override;
    // When the compositor has gone, says so and returns false.
    bool Wait(std::chrono::microseconds duration) override;
    bool Broken() const override;

private:
    TWaylandBackground();
    // Wait's work: false when the compositor has gone.
    bool Dispatch(std::chrono::microseconds duration);
    std::unique_ptr<TWaylandBackgroundState> state_;
};
