#pragma once

#include "platform/Bitmap.h"
#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"

#include <chrono>
#include <memory>
#include <string>

// Shows frames as the X11 desktop's background, in a window of its own
// below every other, one animation per monitor, each at the largest
// whole-number scale that fits, centred, in sharp blocks on black. A
// monitor whose part other windows cover whole gets no frames until some
// of it shows again; a desktop program's window that hides it all is named
// once on standard error. Another background taking the screen over ends
// it. SIGTERM, SIGINT and SIGHUP (unless inherited as ignored) end the
// program at once with status 0.
class TDesktopBackground final : public TSaverScreen {
public:
    // Makes the background's window on the display the request names (or
    // else DISPLAY's); a display that cannot be had ends with 1. For the
    // request to end the background that runs, it ends it and opens
    // nothing: the status is 0 when one ended, else 1 (and why).
    static TSaverScreenOpening Open(const TSaverRequest& request, const std::string& programName);
    ~TDesktopBackground() override;

    int Animations() const override;
    // False where other windows cover the animation's part whole.
    bool Wants(int animation) const override;
    void Present(const TBitmap& frame, int animation) override;
    bool Wait(std::chrono::microseconds duration) override;
    bool Broken() const override;

private:
    struct TWatch;
    TDesktopBackground();

    // The ending signals, the background's window and its frames.
    std::unique_ptr<TWatch> x_;
};
