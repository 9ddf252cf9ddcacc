#include "platform/WaylandScreens.h"

#include "platform/WaylandLayerScreen.h"

#include <utility>

TSaverScreenOpening OpenWaylandScreen(const TSaverRequest& request, const std::string& programName)
{
    switch (request.Target) {
    case TSaverTarget::GivenWindow: return {nullptr, "a Wayland session hands no window to draw in", 2};
    case TSaverTarget::Background: return TWaylandLayerScreen::Open(programName, TWaylandLayer::Background);
    case TSaverTarget::Overlay: return TWaylandLayerScreen::Open(programName, TWaylandLayer::Overlay);
    case TSaverTarget::StopBackground: break;
    }
    TWaylandLayerScreen::TStopping stopping = TWaylandLayerScreen::Stop();
    return {nullptr, std::move(stopping.Said), stopping.Status};
}
