#include "ShownScreen.h"

#include "DisplayName.h"

namespace {

// Bands on their way at once: one enlarged while the server takes the
// other. The saver waits for each whole frame to be taken, so more would
// only hold memory.
constexpr std::size_t BandsInFlight = 2;

} // namespace

TSaverScreenOpening TShownScreen::Open(std::unique_ptr<TScreenPart> part, const TSaverRequest& request, const std::string& programName,
                                       unsigned long window, xcb_connection_t* maker, TOtherWindows otherWindows)
{
    constexpr TFrameTransports Transports = TFrameTransports::SharedMemoryOrConnection;
    TOpening<TWindowFrames> frames =
        maker != nullptr
            ? TWindowFrames::OpenOn(maker, DisplayToOpen(request.DisplayName), window, Transports, TWindowEvents::Watched, BandsInFlight)
            : TWindowFrames::Open(request.DisplayName, window, Transports, TWindowEvents::Watched, BandsInFlight);
    if (!frames.Value) return {nullptr, std::move(frames.Error), frames.Status};
    std::unique_ptr<TShownScreen> screen(new TShownScreen(std::move(part)));
    screen->show_.emplace(std::move(frames.Value),
                          TWindowShow::TSetting{programName, DisplayToOpen(request.DisplayName), request.FrameRate, otherWindows},
                          *screen->part_);
    screen->part_->Attach(*screen->show_);
    screen->show_->FindParts();
    return {std::move(screen), {}, 0};
}
