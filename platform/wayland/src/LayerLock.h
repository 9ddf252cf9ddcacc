#pragma once

#include "platform/WaylandLayerScreen.h"

#include <chrono>
#include <memory>
#include <string>

// The one desktop background, or the one overlay, of a Wayland session,
// whichever viewer draws it: a lock (fcntl's) on a file in XDG_RUNTIME_DIR
// named for the layer and the compositor's socket. One that starts tells
// the process that holds it, as the kernel names it, to end (SIGTERM), and
// takes the lock once it has.
class TLayerLock {
public:
    // What held the lock before.
    enum class TEarlier { None, Ended, StillRunning };
    struct TTaking {
        // None when the lock could not be had, Error saying why (the
        // holder did not end, with Earlier StillRunning, among others).
        std::unique_ptr<TLayerLock> Lock;
        TEarlier Earlier = TEarlier::None;
        std::string Error;
    };
    // How long a holder is given to end once it is told to.
    static constexpr std::chrono::seconds EndingTime{5};

    static TTaking Take(TWaylandLayer layer);
    ~TLayerLock();
    TLayerLock(const TLayerLock&) = delete;
    TLayerLock& operator=(const TLayerLock&) = delete;

private:
    explicit TLayerLock(int fd) : fd_(fd) {}
    int fd_;
};
