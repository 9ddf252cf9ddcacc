#pragma once

#include <chrono>
#include <optional>

// The pace at which a window of the saver's own puts itself back in its
// place (the overlay over every other, the background below them) when
// another window keeps taking that place: at once the first time, then at
// most once a pause, so that a window that raises or lowers itself whenever
// it is covered costs both programs and the server next to nothing.
class TRestackPace {
public:
    using TClock = std::chrono::steady_clock;
    // The shortest time between two restackings.
    static constexpr std::chrono::milliseconds Pause{100};

    // A restacking is wanted.
    void Want() { wanted_ = true; }
    // True when a wanted restacking is due now; it then counts as done.
    bool Due(TClock::time_point now)
    {
        if (!wanted_ || now < next_) return false;
        wanted_ = false;
        next_ = now + Pause;
        return true;
    }
    // When the wanted restacking falls due, if one is wanted.
    std::optional<TClock::time_point> DueAt() const { return wanted_ ? std::optional(next_) : std::nullopt; }

private:
    bool wanted_ = false;
    TClock::time_point next_{};
};
