#pragma once

#include "platform/Bitmap.h"
#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"

#include <chrono>
#include <memory>
#include <string>

// Shows frames over every window of an X11 display until the first input,
// a screensaver where no framework runs one: a window of its own over the
// whole screen, one animation per monitor, each at the largest
// whole-number scale that fits, centred, in sharp blocks on black. It holds
// the keyboard and the pointer while it shows and lets them go at its end,
// the focus where it was; it ends at the first key press, button press, or
// motion of the pointer beyond a jitter, and gives way to a screen locker
// or another screensaver shown over it. SIGTERM, SIGINT and SIGHUP (unless
// inherited as ignored) end the program at once with status 0.
class TX11Overlay final : public TSaverScreen {
public:
    // Makes the overlay's window on the display the request names (or else
    // DISPLAY's), in place of the overlay that runs there; a display that
    // cannot be had, or a keyboard or pointer another client holds, ends with 1.
    static TSaverScreenOpening Open(const TSaverRequest& request, const std::string& programName);
    ~TX11Overlay() override;

    int Animations() const override;
    bool Wants(int animation) const override;
    void Present(const TBitmap& frame, int animation) override;
    // False, at once, at the first input, or once the overlay gave way.
    bool Wait(std::chrono::microseconds duration) override;
    bool Broken() const override;

private:
    struct TWatch;
    TX11Overlay();

    // The ending signals, the overlay's window and its frames.
    std::unique_ptr<TWatch> x_;
};
