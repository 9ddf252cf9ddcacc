#include "ForeignWindow.h"

#include "ShownScreen.h"

TSaverScreenOpening OpenForeignWindow(const TSaverRequest& request, const std::string& programName)
{
    // A window of another program's adds nothing to the show of it.
    auto part = std::make_unique<TScreenPart>();
    return TShownScreen::Open(std::move(part), request, programName, request.WindowId, nullptr, TOtherWindows::Unwatched);
}
