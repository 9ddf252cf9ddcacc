#include "platform/X11Screens.h"

#include "DesktopBackground.h"
#include "ForeignWindow.h"
#include "ScreenClaim.h"
#include "X11Overlay.h"

TSaverScreenOpening OpenX11Screen(const TSaverRequest& request, const std::string& programName)
{
    switch (request.Target) {
    case TSaverTarget::GivenWindow: return OpenForeignWindow(request, programName);
    case TSaverTarget::Overlay: return OpenX11Overlay(request, programName);
    case TSaverTarget::Background: return OpenDesktopBackground(request, programName);
    case TSaverTarget::StopBackground: break;
    }
    TScreenClaim::TStopping stopping = TScreenClaim::EndHolders(request.DisplayName);
    return {nullptr, std::move(stopping.Said), stopping.Status};
}
