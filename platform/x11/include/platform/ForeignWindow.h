#pragma once

#include "platform/Bitmap.h"
#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"

#include <chrono>
#include <memory>
#include <string>

// Shows frames in an X11 window that another program owns, as screensaver
// frameworks hand one to the programs they run: each frame at the largest
// whole-number scale that fits the window, or its part on one monitor,
// centred (offsets rounded down), in sharp blocks on black, following the
// window when its size changes. SIGTERM, SIGINT and SIGHUP (unless
// inherited as ignored) end the program at once with status 0, whatever it
// is doing; the window going away makes Wait say to end.
class TForeignWindow final : public TSaverScreen {
public:
    // Takes the window the request names on the display it names (or else
    // DISPLAY's); a display or window that cannot be had, or a window of no
    // true-colour visual of 15 bits or more, ends with 1.
    static TSaverScreenOpening Open(const TSaverRequest& request, const std::string& programName);
    ~TForeignWindow() override;

    // One animation for each monitor the window spans (RandR's, or
    // Xinerama's), each monitor's part black where its frame does not reach;
    // or one, in the whole window, for a window within one monitor.
    int Animations() const override;
    bool Wants(int animation) const override;
    // In the window's own pixel format, only as much of it as the screen can
    // show; returns once the server has taken it.
    void Present(const TBitmap& frame, int animation) override;
    // Draws the last frame again at once when the window is exposed, resized
    // or mapped.
    bool Wait(std::chrono::microseconds duration) override;
    bool Broken() const override;

private:
    struct TWatch;
    TForeignWindow();

    // The ending signals, the window and its frames.
    std::unique_ptr<TWatch> x_;
};
