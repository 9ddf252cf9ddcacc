#pragma once

#include <chrono>
#include <memory>
#include <string>

// The one desktop background of a Wayland session, whichever viewer draws
// it: a lock (fcntl's) on a file in XDG_RUNTIME_DIR named for the
// compositor's socket. A background that starts tells the process that
// holds it, as the kernel names it, to end (SIGTERM), and takes the lock
// once it has.
class TBackgroundLock {
public:
    // What held the lock before.
    enum class TEarlier { None, Ended, StillRunning };
    struct TTaking {
        // None when the lock could not be had, Error saying why (the
        // holder did not end, with Earlier StillRunning, among others).
        std::unique_ptr<TBackgroundLock> Lock;
        TEarlier Earlier = TEarlier::None;
        std::string Error;
    };
    // How long a holder is given to end once it is told to.
    static constexpr std::chrono::seconds EndingTime{5};

    static TTaking Take();
    ~TBackgroundLock();
    TBackgroundLock(const TBackgroundLock&) = delete;
    TBackgroundLock& operator=(const TBackgroundLock&) = delete;

private:
    explicit TBackgroundLock(int fd) : fd_(fd) {}
    int fd_;
};
