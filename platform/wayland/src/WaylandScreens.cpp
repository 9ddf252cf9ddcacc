#include "platform/WaylandScreens.h"

#include "platform/GnomeShellHost.h"
#include "platform/WaylandLayerScreen.h"

#include <utility>

namespace {

// The layer's surfaces: the compositor's own layer shell, or, under GNOME
// Shell, which has none, windows its extension keeps on the layer.
TSaverScreenOpening OpenLayer(const TSaverRequest& request, const std::string& programName, TWaylandLayer layer)
{
    if (HostedByGnomeShell()) return TWaylandLayerScreen::Open(programName, layer, TWaylandSurfaces::HostedWindows);
    if (!TWaylandLayerScreen::OffersLayerShell() && GnomeShellRuns()) return RunHostedByGnomeShell(layer == TWaylandLayer::Background ? THostedKind::Background : THostedKind::Overlay,
                                     request.Arguments);
    return TWaylandLayerScreen::Open(programName, layer);
}

} // namespace

TSaverScreenOpening OpenWaylandScreen(const TSaverRequest& request, const std::string& programName)
{
    switch (request.Target) {
    case TSaverTarget::GivenWindow: return {nullptr, "a Wayland session hands no window to draw in", 2};
    case TSaverTarget::Background: return OpenLayer(request, programName, TWaylandLayer::Background);
    case TSaverTarget::Overlay: return OpenLayer(request, programName, TWaylandLayer::Overlay);
    case TSaverTarget::StopBackground: break;
    }
    TWaylandLayerScreen::TStopping stopping = TWaylandLayerScreen::Stop();
    return {nullptr, std::move(stopping.Said), stopping.Status};
}
