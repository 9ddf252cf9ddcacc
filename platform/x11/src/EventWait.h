#pragma once

#include <poll.h>

#include <chrono>
#include <optional>
#include <vector>

// The wait of a screen's loop: over a list of sources, each a file
// descriptor with something to read now and then (an X connection's
// socket), until one has, or a moment comes.
class TEventWait {
public:
    using TClock = std::chrono::steady_clock;

    // Adds a source to wait on.
    void Add(int descriptor);
    // Waits until a source has something to read or the moment comes; with
    // no moment, until a source has.
    void Until(std::optional<TClock::time_point> moment);

private:
    std::vector<pollfd> sources_;
};
