/*
 * Picks the opener for the request's target and returns its result unchanged.
 */
#include "platform/X11Screens.h"

#include "DesktopBackground.h"
#include "ForeignWindow.h"
#include "ScreenClaim.h"
#include "X11Overlay.h"

TSaverScreenOpening OpenX11Screen(const TSaverRequest& request)
{
    switch (request.Target) {
    case TSaverTarget::GivenWindow: return OpenForeignWindow(request);
    case TSaverTarget::Overlay: return OpenX11Overlay(request);
    case TSaverTarget::Background: return OpenDesktopBackground(request);
    case TSaverTarget::StopBackground: break;
    }
    // StopBackground breaks out of the switch to reach this, so it too returns an opening result.
    return TScreenClaim::EndHolders(request.DisplayName);
}

bool X11Serves(const TSaverRequest&) { return true; }
