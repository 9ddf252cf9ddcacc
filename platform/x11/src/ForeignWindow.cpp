#include "ForeignWindow.h"

#include "DisplayName.h"
#include "ShownScreen.h"

TSaverScreenOpening OpenForeignWindow(const TSaverRequest& request, const std::string& programName)
{
    // A window of another program's adds nothing to the show of it. The
    // part first: from here on the ending signals end the program at once.
    auto part = std::make_unique<TScreenPart>();
    return TShownScreen::Open(std::move(part),
                              TWindowFrames::Open(request.DisplayName, request.WindowId, TFrameTransports::SharedMemoryOrConnection,
                                                  TWindowEvents::Watched, TShownScreen::BandsInFlight),
                              {programName, DisplayToOpen(request.DisplayName), request.FrameRate, TOtherWindows::Unwatched});
}
