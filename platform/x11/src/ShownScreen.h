#pragma once

#include "ScreenPart.h"
#include "WindowShow.h"
#include "platform/Opening.h"
#include "platform/SaverScreen.h"
#include "platform/WindowFrames.h"

#include <memory>
#include <optional>

// One of the saver's X11 screens: the show of its frames in a window, with
// what its part adds.
class TShownScreen final : public TSaverScreen {
public:
    // Bands on their way at once: one enlarged while the server takes the
    // other. The saver waits for each whole frame to be taken, so more would
    // only hold memory.
    static constexpr std::size_t BandsInFlight = 2;

    // The screen over the frames opened for the part's window, or why they
    // could not be (status 1).
    static TSaverScreenOpening Open(std::unique_ptr<TScreenPart> part, TOpening<TWindowFrames> frames, TWindowShow::TSetting setting);

    int Animations() const override { return show_->Animations(); }
    bool Wants(int animation) const override
    {
        return animation >= 0 && animation < Animations() && part_->Wants(static_cast<std::size_t>(animation));
    }
    void Present(const TBitmap& frame, int animation) override { show_->Present(frame, animation); }
    bool Wait(std::chrono::microseconds duration) override { return show_->Wait(duration); }
    bool Broken() const override { return show_->Broken(); }

private:
    explicit TShownScreen(std::unique_ptr<TScreenPart> part) : part_(std::move(part)) {}
    // The part goes after the show.
    std::unique_ptr<TScreenPart> part_;
    std::optional<TWindowShow> show_;
};
