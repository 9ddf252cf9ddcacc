#pragma once

#include "platform/Opening.h"
#include "platform/WaylandLayerScreen.h"

#include <chrono>
#include <memory>
#include <string>

// The one desktop background, or the one overlay, of a Wayland session,
// whichever viewer draws it: a lock (fcntl's) on a file beside the
// compositor's socket, named for the layer, so that a session is one
// however WAYLAND_DISPLAY spells it. The newest start wins: each start
// writes its number in the file, one above the last, and takes the lock
// only while its number is still the last; one whose number was passed
// gives up. The process that holds the lock, as the kernel names it, is
// told to end (SIGTERM), and the lock taken once it has.
class TLayerLock {
public:
    // Who asks for the lock: a start of the layer's program, or the stop
    // command, which lets it go again at once.
    enum class TTaker { Start, Stop };
    // Whether another held the lock before, and ended as it was told.
    enum class TEarlier { None, Ended };
    // How long a holder is given to end once it is told to.
    static constexpr std::chrono::seconds EndingTime{5};

    // The lock; or none and why not: status 0 where a newer start or stop
    // came while this one waited (what was asked for is done), else 1 (the
    // holder did not end, the file could not be had).
    static TOpening<TLayerLock> Take(TWaylandLayer layer, TTaker taker);
    TEarlier Earlier() const { return earlier_; }
    ~TLayerLock();
    TLayerLock(const TLayerLock&) = delete;
    TLayerLock& operator=(const TLayerLock&) = delete;

private:
    explicit TLayerLock(int fd) : fd_(fd) {}
    int fd_;
    TEarlier earlier_ = TEarlier::None;
};
