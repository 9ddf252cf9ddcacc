#pragma once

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
    // What held the lock before, or what came after this taker.
    enum class TEarlier { None, Ended, StillRunning, OvertakenByStart, OvertakenByStop };
    struct TTaking {
        // None when the lock could not be had, Error saying why: the holder
        // did not end (Earlier StillRunning), a newer start or stop came
        // while this one waited (Overtaken...), among others.
        std::unique_ptr<TLayerLock> Lock;
        TEarlier Earlier = TEarlier::None;
        std::string Error;
    };
    // How long a holder is given to end once it is told to.
    static constexpr std::chrono::seconds EndingTime{5};

    static TTaking Take(TWaylandLayer layer, TTaker taker);
    ~TLayerLock();
    TLayerLock(const TLayerLock&) = delete;
    TLayerLock& operator=(const TLayerLock&) = delete;

private:
    explicit TLayerLock(int fd) : fd_(fd) {}
    int fd_;
};
