#pragma once

#include "platform/Opening.h"

#include <chrono>
#include <memory>
#include <string>

struct TGnomeIdleState;

// The times the GNOME session has been idle for a while: no input for that
// long (mutter's idle monitor, on X11 and Wayland alike), with the screen
// not locked (GNOME's screensaver not active) and no program inhibiting
// idleness (a video that plays, through the session manager).
class TGnomeIdle {
public:
    // Watches the session this process's session bus serves; refuses, with
    // status 1, where no GNOME idle monitor answers there.
    static TOpening<TGnomeIdle> Watch(std::chrono::seconds idleTime);
    ~TGnomeIdle();
    TGnomeIdle(const TGnomeIdle&) = delete;
    TGnomeIdle& operator=(const TGnomeIdle&) = delete;

    // Waits until the session has been idle for the time since its last
    // input, and returns true; where the session bus breaks, says why in
    // Error() and returns false. Once more after each input.
    bool Wait();
    const std::string& Error() const;

private:
    TGnomeIdle();
    std::unique_ptr<TGnomeIdleState> state_;
};
