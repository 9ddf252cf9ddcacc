#pragma once

#include <csignal>

// Sees an ending through where the toolkit cannot: once armed, it ends the
// process with status 0 unless it is disarmed within a second. That covers
// the waits no signal cuts short, such as one for a reply from an X server
// that another client holds grabbed, or that is stopped. While it lives, it
// owns SIGALRM; leaving disarms it and puts SIGALRM back as it was.
class TEndingWatchdog {
public:
    TEndingWatchdog();
    ~TEndingWatchdog();
    TEndingWatchdog(const TEndingWatchdog&) = delete;
    TEndingWatchdog& operator=(const TEndingWatchdog&) = delete;

    // Starts the second, unless it runs already; safe inside a signal handler.
    static void Arm();
    // Stops it: the ending goes on in the ordinary way.
    static void Disarm();

private:
    struct sigaction alarmBefore_ {};
};
