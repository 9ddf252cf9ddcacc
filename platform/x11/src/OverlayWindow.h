#pragma once

#include "platform/InputEnding.h"
#include "platform/Opening.h"

#include "RestackPace.h"
#include "ScreenClaim.h"

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// A window over the whole screen, above every other, for an overlay that
// shows until the first input: out of the window manager's hands
// (override-redirect), holding the keyboard and the pointer (grabbed, as
// screensaver frameworks hold them) with no cursor shown, raised again
// whenever another window comes over it. It is made on a connection of its
// own, which holds it, the grabs and the screen's overlay claim for as long
// as the object lives; the grabs go with it, and the focus stays where it
// was.
class TOverlayWindow {
public:
    // How long the keyboard and the pointer are asked for again while another
    // client holds them, as a menu that is open does for a moment.
    static constexpr std::chrono::seconds GrabTime{2};

    // Makes and shows the window on the display named (empty: the one DISPLAY
    // names), titled "Metaballs" and of the program's class, once it has
    // taken over from the overlay that ran on its screen, if any; refuses a
    // keyboard or pointer that another client holds past the grab time.
    static TOpening<TOverlayWindow> Open(const std::string& displayName, const std::string& programName);
    ~TOverlayWindow();
    TOverlayWindow(const TOverlayWindow&) = delete;
    TOverlayWindow& operator=(const TOverlayWindow&) = delete;

    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Window() const { return window_; }
    // Gives the window the root window's size again, after the screen's changed.
    void FitRoot();
    // Reads the events of the window's own connection, those its socket
    // holds too or only those already read from it, and raises the window
    // where that falls due: true once they end the
    // overlay (the first input; another overlay taking over the screen; a
    // screen locker or another screensaver shown over it, to which it gives
    // the keyboard and the pointer up).
    enum class TReading { SocketToo, AlreadyRead };
    bool Ended(TReading reading = TReading::SocketToo);
    // When a raise falls due, if one is wanted.
    std::optional<TRestackPace::TClock::time_point> DueAt() const { return pace_.DueAt(); }

private:
    TOverlayWindow(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {}
    // Takes the keyboard and the pointer; why not, when another client holds one.
    std::string Grab(const std::string& shown);
    // True for a window out of the window manager's hands, shown over a
    // whole monitor and over this one (or over every window, as the
    // compositing overlay is): a screen locker's or another screensaver's,
    // which the overlay gives way to.
    bool ComesOver(xcb_window_t window);
    // Raises the window over the windows that came over it.
    void Raise();

    std::unique_ptr<TScreenClaim> claim_;
    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_window_t window_ = XCB_NONE;
    xcb_cursor_t cursor_ = XCB_NONE;
    TInputEnding ending_;
    TRestackPace pace_;
    bool ended_ = false;
};
