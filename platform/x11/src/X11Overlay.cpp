/*
 * Opens the overlay's window first and, if that fails, passes its error and status on with no
 * screen. Otherwise the window goes into a screen part, which the shown screen owns and through
 * which events, monitor changes and due times reach the overlay.
 */
#include "X11Overlay.h"

#include "OverlayWindow.h"
#include "ShownScreen.h"

namespace {

// The overlay's window, whose events have the input that ends it.
class TOverlayPart final : public TScreenPart {
public:
    explicit TOverlayPart(std::unique_ptr<TOverlayWindow> overlay) : overlay(std::move(overlay)) {}

    const std::unique_ptr<TOverlayWindow> overlay;

    // The overlay covers the whole screen, at its new size too.
    void MonitorsChanged() override { overlay->FitRoot(); }
    TEventUse Handle(const xcb_generic_event_t& event) override
    {
        overlay->Handle(event);
        return TEventUse::NotTaken;
    }
    bool Ended() override { return overlay->Ended(); }
    std::optional<std::chrono::steady_clock::time_point> DueAt() const override { return overlay->DueAt(); }
};

} // namespace

TSaverScreenOpening OpenX11Overlay(const TSaverRequest& request)
{
    TOpening<TOverlayWindow> overlay = TOverlayWindow::Open(request.DisplayName);
    if (!overlay.Value) return {nullptr, std::move(overlay.Error), overlay.Status};
    auto part = std::make_unique<TOverlayPart>(std::move(overlay.Value));
    // Both are read before the call that moves the part away: arguments are evaluated in no fixed
    // order, so part could already be empty there.
    const xcb_window_t window = part->overlay->Window();
    xcb_connection_t* maker = part->overlay->Connection();
    return TShownScreen::Open(std::move(part), request, window, maker, TOtherWindows::Unwatched);
}
