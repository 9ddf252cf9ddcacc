#include "ShownScreen.h"

#include "DisplayName.h"

namespace {

// Bands on their way at once: one enlarged while the server takes the
// other. The saver waits for each whole frame to be taken, so more would
// only hold memory.
constexpr std::size_t BandsInFlight = 2;

} // namespace

TSaverScreenOpening TShownScreen::Open(std::unique_ptr<TScreenPart> part, const TSaverRequest& request,
                                       unsigned long window, xcb_connection_t* maker, TOtherWindows otherWindows)
{
    constexpr TFrameTransports Transports = TFrameTransports::SharedMemoryOrConnection;
    constexpr TWindowEvents Events = TWindowEvents::Watched;
    // The show keeps each animation's last frame itself.
    constexpr TLastFrame LastFrame = TLastFrame::CallersOwn;
    TOpening<TWindowFrames> frames =
        maker != nullptr
            ? TWindowFrames::OpenOn(maker, DisplayToOpen(request.DisplayName), window, Transports, Events, BandsInFlight, LastFrame)
            : TWindowFrames::Open(request.DisplayName, window, Transports, Events, BandsInFlight, nullptr, LastFrame);
    if (!frames.Value) return {nullptr, std::move(frames.Error), frames.Status};
    TWindowShow::TSetting setting{DisplayToOpen(request.DisplayName), request.FrameRate, otherWindows};
    return {std::unique_ptr<TShownScreen>(new TShownScreen(std::move(part), std::move(frames.Value), std::move(setting))), {}, 0};
}
