#include "platform/X11Overlay.h"

#include "DisplayName.h"
#include "OverlayWindow.h"
#include "WindowShow.h"
#include "platform/EndingSignals.h"

#include <optional>

namespace {

// Bands on their way at once: one enlarged while the server takes the
// other. The saver waits for each whole frame to be taken, so more would
// only hold memory.
constexpr std::size_t BandsInFlight = 2;

} // namespace

struct TX11Overlay::TWatch final : TWindowShowHooks {
    // Caught from the start, before the display is opened.
    TEndingSignals signals{EndProgramAtOnce};
    // The overlay's own window; it goes after the frames put into it.
    std::unique_ptr<TOverlayWindow> overlay;
    std::optional<TWindowShow> show;

    TEventUse Handle(const xcb_generic_event_t&) override { return TEventUse::NotTaken; }
    // The overlay covers the whole screen, at its new size too.
    void MonitorsChanged() override { overlay->FitRoot(); }
    void PartsChanged() override {}
    bool AnyWanted() const override { return true; }
    int OtherConnection() const override { return xcb_get_file_descriptor(overlay->Connection()); }
    bool OtherEnds(TReading reading) override
    {
        return overlay->Ended(reading == TReading::SocketToo ? TOverlayWindow::TReading::SocketToo
                                                             : TOverlayWindow::TReading::AlreadyRead);
    }
};

TX11Overlay::TX11Overlay() : x_(std::make_unique<TWatch>()) {}

TSaverScreenOpening TX11Overlay::Open(const TSaverRequest& request, const std::string& programName)
{
    // The signals first: from here on they end the program at once.
    std::unique_ptr<TX11Overlay> screen(new TX11Overlay());
    TWatch& x = *screen->x_;
    TOpening<TOverlayWindow> overlay = TOverlayWindow::Open(request.DisplayName, programName);
    if (!overlay.Value) return {nullptr, std::move(overlay.Error), 1};
    x.overlay = std::move(overlay.Value);
    TOpening<TWindowFrames> opening =
        TWindowFrames::Open(request.DisplayName, x.overlay->Window(), TFrameTransports::SharedMemoryOrConnection,
                            TWindowEvents::Watched, BandsInFlight, x.overlay->Connection());
    if (!opening.Value) return {nullptr, std::move(opening.Error), 1};
    x.show.emplace(std::move(opening.Value),
                   TWindowShow::TSetting{programName, DisplayToOpen(request.DisplayName), request.FrameRate, TOtherWindows::Unwatched},
                   x);
    x.show->FindParts();
    return {std::move(screen), {}, 0};
}

TX11Overlay::~TX11Overlay() = default;

int TX11Overlay::Animations() const { return x_->show->Animations(); }

bool TX11Overlay::Wants(int animation) const { return animation >= 0 && animation < Animations(); }

void TX11Overlay::Present(const TBitmap& frame, int animation) { x_->show->Present(frame, animation); }

bool TX11Overlay::Wait(std::chrono::microseconds duration) { return x_->show->Wait(duration); }

bool TX11Overlay::Broken() const { return x_->show->Broken(); }
