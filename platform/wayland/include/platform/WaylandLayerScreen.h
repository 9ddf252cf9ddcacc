#pragma once

#include "platform/Bitmap.h"
#include "platform/SaverScreen.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The connection and the outputs, known to the source file alone.
struct TWaylandLayerState;

// Which of the compositor's layers the frames are shown on: the background,
// below every window, taking no input; or the overlay, above every window
// and panel (on the top layer, below screen lockers' surfaces), taking the
// keyboard and the pointer (and showing no cursor) until the first input,
// which ends it.
enum class TWaylandLayer { Background, Overlay };

// How the frames are put on their layer: as layer surfaces (wlr-layer-shell,
// as sway, the other wlroots compositors and KDE Plasma offer it), or, where
// GNOME Shell's extension hosts the program, as ordinary windows
// (xdg_toplevel) that the extension keeps on their layer: one for each
// output, with the output's name as its title and an app id of the layer's
// (see NamespaceOf), below every window or full screen over it.
enum class TWaylandSurfaces { Layers, HostedWindows };

// Frames on a layer of a Wayland compositor (wlr-layer-shell): a surface on
// it for each output, over all of it, each showing an animation of its own
// at the largest whole scale that fits the output's device pixels, centred
// on black (at an output scale of no whole number, through a viewport onto
// a buffer of the output's mode). Outputs may come, go, and change size or
// scale at any time. A frame is drawn only when the compositor has asked
// for one (a frame callback), so that an output that is off or covered
// costs nothing. SIGTERM, SIGINT and SIGHUP (unless inherited as ignored)
// end the program at once with status 0, whatever it is doing.
class TWaylandLayerScreen final : public TSaverScreen {
public:
    // Connects to the compositor WAYLAND_DISPLAY names, and takes over from
    // the background (or the overlay) that runs in its session, if any;
    // refuses a compositor that offers no layer shell, or no shared memory
    // buffers, with status 1, and the overlay where another client's surface
    // over it holds the keyboard (a screen locker), or a screen locker known
    // by its name runs, also with 1; gives up with status 0 where a newer
    // start of the same kind, or the stop command, came as it started. On
    // the background, a program known to cover it (sway's wallpaper) is
    // named on standard error, once; no frame is drawn while it runs.
    // As hosted windows, it needs the compositor's windows (xdg-shell) and
    // the outputs' names (xdg-output) instead of the layer shell, and ends
    // too when the shell closes one of them.
    static TSaverScreenOpening Open(TWaylandLayer layer, TWaylandSurfaces surfaces = TWaylandSurfaces::Layers);
    // Ends the background and the overlay that run in the session, and waits
    // until they have: opens nothing, with status 0 when one ended, else 1
    // and why.
    // True where the compositor WAYLAND_DISPLAY names can be reached and
    // offers the layer shell.
    static bool OffersLayerShell();
    static TSaverScreenOpening Stop();
    ~TWaylandLayerScreen() override;

    // One animation per output, in the order the outputs came.
    int Animations() const override;
    // True when the compositor waits for a frame of this animation.
    bool Wants(int animation) const override;
    void Present(const TBitmap& frame, int animation) override;
    // On the overlay, false at the first input, once the keyboard it had
    // went to another client (a screen locker over it), or once a screen
    // locker known by its name runs. When the compositor has gone, says so
    // and returns false.
    bool Wait(std::chrono::microseconds duration) override;
    bool Broken() const override;

private:
    TWaylandLayerScreen();
    // Wait's work, and how it ended.
    enum class TDispatch { Wanted, Ended, Broken };
    TDispatch Dispatch(std::chrono::microseconds duration);
    std::unique_ptr<TWaylandLayerState> state_;
};
