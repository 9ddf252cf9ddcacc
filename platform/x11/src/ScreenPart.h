#pragma once

#include "WindowShow.h"

#include <xcb/xcb.h>

#include <cstddef>

// What one of the saver's X11 screens adds to the show of its window: the
// screen's own window, where it makes one, which goes only
// after the frames put into it; which animations it wants; and the hooks
// into the show's events and wait. As it stands it adds nothing, as for a
// window another program owns.
class TScreenPart : public TWindowShowHooks {
public:
    TScreenPart() = default;
    TScreenPart(const TScreenPart&) = delete;
    TScreenPart& operator=(const TScreenPart&) = delete;

    virtual bool Wants(std::size_t) const { return true; }

    TEventUse Handle(const xcb_generic_event_t&) override { return TEventUse::NotTaken; }
    void MonitorsChanged() override {}
    void PartsChanged(const TShownAreas&) override {}
    bool AnyWanted() const override { return true; }
    bool Ended() override { return false; }
    std::optional<std::chrono::steady_clock::time_point> DueAt() const override { return std::nullopt; }
};
