#pragma once

#include "ScreenPart.h"
#include "WindowShow.h"
#include "platform/Opening.h"
#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"
#include "platform/WindowFrames.h"

#include <memory>
#include <string>

// One of the saver's X11 screens: the show of its frames in a window, with
// what its part adds.
class TShownScreen final : public TSaverScreen {
public:
    // The screen that shows the request's frames in this window (0: the
    // root) on the display it names: on the connection that made it where
    // the part made it (the part holds that connection), or else on one of
    // the frames' own; or why the window cannot be had (status 1).
    static TSaverScreenOpening Open(std::unique_ptr<TScreenPart> part, const TSaverRequest& request,
                                    unsigned long window, xcb_connection_t* maker, TOtherWindows otherWindows);

    int Animations() const override { return show_.Animations(); }
    bool Wants(int animation) const override
    {
        return animation >= 0 && animation < Animations() && part_->Wants(static_cast<std::size_t>(animation));
    }
    void Present(const TBitmap& frame, int animation) override { show_.Present(frame, animation); }
    bool Wait(std::chrono::microseconds duration) override { return show_.Wait(duration); }
    bool Broken() const override { return show_.Broken(); }

private:
    TShownScreen(std::unique_ptr<TScreenPart> part, std::unique_ptr<TWindowFrames> frames, TWindowShow::TSetting setting)
        : part_(std::move(part)), show_(std::move(frames), std::move(setting), *part_)
    {
    }
    // The part goes after the show.
    std::unique_ptr<TScreenPart> part_;
    TWindowShow show_;
};
