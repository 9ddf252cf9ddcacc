#pragma once

#include "platform/Bitmap.h"
#include "platform/CommandLine.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Shows frames in an X11 window that another program owns, as screensaver
// frameworks hand one to the programs they run: each frame at the largest
// whole-number scale that fits the window, centred (offsets rounded down),
// in sharp blocks on black, following the window when its size changes. It
// creates no window of its own. SIGTERM, SIGINT and SIGHUP (unless inherited
// as ignored) end the program at once with status 0, whatever it is doing;
// the window going away makes Wait say to end.
// Whether the frames drawn per second show in the window's bottom-left corner.
enum class TFrameRate { Hidden, Shown };

class TForeignWindow {
public:
    // Takes the window with this id on the display DISPLAY names; throws
    // std::runtime_error, with a message for the user, when the display or
    // the window cannot be had, or the window has no true-colour visual.
    explicit TForeignWindow(unsigned long windowId, TFrameRate frameRate = TFrameRate::Hidden);
    // The window a command line names, or, when it cannot be had, the status
    // to end with, its reason already said on standard error.
    struct TOpening {
        std::unique_ptr<TForeignWindow> Window;
        int Status = 0;
    };

    // Takes the window --window-id names (decimal, or hexadecimal after 0x)
    // or, for --root, the window XSCREENSAVER_WINDOW names or else the root
    // window; --fps shows the frame rate. A malformed id is refused as the command line refuses (2);
    // a display or window that cannot be had ends with 1.
    static TOpening Open(const TCommandLine& commandLine);
    ~TForeignWindow();
    TForeignWindow(const TForeignWindow&) = delete;
    TForeignWindow& operator=(const TForeignWindow&) = delete;

    // Draws the frame, enlarged and centred.
    void Present(const TBitmap& frame);
    // Handles the window's events for the given time, then returns true; or
    // returns false, at once, when the program should end.
    bool Wait(std::chrono::microseconds duration);
    // The status to end with once Wait has said to: 0 for a signal or the
    // window going away.
    int ExitStatus() const { return 0; }

    // The command line options of the screensaver mode: --root and
    // --window-id, which name the window, and --fps.
    static std::vector<TOption> CommandLineOptions();
    // True when the command line names a window to draw in, so that the program runs as a screensaver.
    static bool Requested(const TCommandLine& commandLine);
    // For a command line that names no window: refuses --fps, or the first of
    // the program's own screensaver options given, and returns the status to
    // end with (2); returns nothing when none of them was given.
    static std::optional<int> RefuseWithoutWindow(const TCommandLine& commandLine, std::vector<std::string> saverOptions);

    // Returns the window id a command line or XSCREENSAVER_WINDOW gives: decimal, or hexadecimal after 0x.
    static std::optional<unsigned long> ParseWindowId(const std::string& text);

    // The largest whole-number scale at which a frame fits a window, at least 1.
    static int ScaleToFit(int frameWidth, int frameHeight, int windowWidth, int windowHeight);

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};
