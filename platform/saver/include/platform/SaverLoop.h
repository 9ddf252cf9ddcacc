#pragma once

#include "platform/Bitmap.h"
#include "platform/SaverScreen.h"

#include <chrono>
#include <functional>
#include <memory>

// One animation of the screensaver mode, with blobs of its own: each part of
// the screen (a monitor, an output) shows one.
class TSaverAnimation {
public:
    virtual ~TSaverAnimation() = default;
    // Draws the animation's frame as its blobs stand, and returns it.
    virtual const TBitmap& Render() = 0;
    // Moves its blobs one step.
    virtual void Step() = 0;

protected:
    TSaverAnimation() = default;
    TSaverAnimation(const TSaverAnimation&) = delete;
    TSaverAnimation& operator=(const TSaverAnimation&) = delete;
};

// Runs the screensaver mode on the screen until the screen ends: one
// animation for each of its parts, a fresh one for a part that comes and
// none kept for one that goes; each part the screen wants a frame of gets
// its animation's frame, and that animation alone moves on. The first
// frames come at once, the others after each pause. Returns the status to
// end with: 0 once the screen has ended, 1 when its connection broke.
int RunSaverLoop(TSaverScreen& screen, const std::function<std::unique_ptr<TSaverAnimation>()>& newAnimation,
                  std::chrono::microseconds pause);
