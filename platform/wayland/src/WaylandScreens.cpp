/*
 * Decides whether a request belongs to a Wayland session and which way its surfaces are shown
 * there. Each outcome, a refusal or a stop included, comes back as an opening.
 */
#include "platform/WaylandScreens.h"

#include "platform/GnomeShellHost.h"
#include "platform/WaylandLayerScreen.h"

#include <cstdlib>


namespace {

// The layer's surfaces: the compositor's own layer shell, or, under GNOME
// Shell, which has none, windows its extension keeps on the layer.
TSaverScreenOpening OpenLayer(const TSaverRequest& request, TWaylandLayer layer)
{
    // Asked first, since a program already hosted could otherwise be sent to the host again by the
    // next check.
    if (HostedByGnomeShell()) return TWaylandLayerScreen::Open(layer, TWaylandSurfaces::HostedWindows);
    if (!TWaylandLayerScreen::OffersLayerShell() && GnomeShellRuns()) return RunHostedByGnomeShell(layer == TWaylandLayer::Background ? THostedKind::Background : THostedKind::Overlay,
                                     request.Arguments);
    return TWaylandLayerScreen::Open(layer);
}

} // namespace

TSaverScreenOpening OpenWaylandScreen(const TSaverRequest& request)
{
    switch (request.Target) {
    case TSaverTarget::GivenWindow: return {nullptr, "a Wayland session hands no window to draw in", 2};
    case TSaverTarget::Background: return OpenLayer(request, TWaylandLayer::Background);
    case TSaverTarget::Overlay: return OpenLayer(request, TWaylandLayer::Overlay);
    // Stop gives no screen even when it succeeds: its opening then has an empty error and status
    // 0.
    case TSaverTarget::StopBackground: break;
    }
    return TWaylandLayerScreen::Stop();
}

bool WaylandServes(const TSaverRequest& request)
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty WAYLAND_DISPLAY counts as unset, and a display named in the request rules Wayland
    // out.
    return request.Target != TSaverTarget::GivenWindow && wayland != nullptr && *wayland != '\0' && request.DisplayName.empty();
}
