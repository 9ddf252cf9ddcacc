#include "ForeignWindow.h"

#include "ShownScreen.h"

TSaverScreenOpening OpenForeignWindow(const TSaverRequest& request)
{
    // A window of another program's adds nothing to the show of it.
    auto part = std::make_unique<TScreenPart>();
    return TShownScreen::Open(std::move(part), request, request.WindowId, nullptr, TOtherWindows::Unwatched);
}
