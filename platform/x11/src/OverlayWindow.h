#pragma once

#include "platform/InputEnding.h"
#include "platform/Opening.h"

#include "RestackPace.h"
#include "ScreenClaim.h"
#include "WmAtoms.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A window over the whole screen, above every other, for an overlay that
// shows until the first input: out of the window manager's hands
// (override-redirect), with the input focus and no cursor shown, raised
// again whenever another window comes over it. It holds no grab: a screen
// locker started after it takes the keyboard and the pointer at once,
// whether the overlay runs, is stopped or hangs, and shows over it; the
// overlay sees the keyboard or the pointer grabbed and gives way. The keys
// and the pointer's input reach it, not the windows below, for it has the
// focus and lies over them all. It is made on a connection of its own,
// which holds it and the screen's overlay claim for as long as the object
// lives and which its frames and its events share; the focus goes back to
// where it was.
class TOverlayWindow {
public:
    // How long a keyboard or pointer that another client holds is waited
    // for, as a menu that is open holds them for a moment; past it, the
    // overlay does not start (a screen locker shows, or a game runs).
    static constexpr std::chrono::seconds GrabTime{2};

    // Makes and shows the window on the display named (empty: the one DISPLAY
    // names), titled "Metaballs" and of the program's class, once it has
    // taken over from the overlay that ran on its screen, if any; refuses a
    // keyboard or pointer that another client holds past the grab time.
    static TOpening<TOverlayWindow> Open(const std::string& displayName);
    ~TOverlayWindow();
    TOverlayWindow(const TOverlayWindow&) = delete;
    TOverlayWindow& operator=(const TOverlayWindow&) = delete;

    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Window() const { return window_; }
    // Gives the window the root window's size again, after the screen's changed.
    void FitRoot();
    // Takes an event of the window's connection: the input, the focus,
    // the grabs, the claim, and the root's other children shown or
    // restacked.
    void Handle(const xcb_generic_event_t& event);
    // Raises the window or takes the focus back where that falls due: true
    // once the events taken end the overlay (the first input; another
    // overlay taking over the screen; the keyboard or the pointer grabbed
    // by another client, or a window out of the window manager's hands
    // shown over a whole monitor: a screen locker's or another
    // screensaver's, to which it gives way).
    bool Ended();
    // When a raise or a taking back of the focus falls due, if one is wanted.
    std::optional<TRestackPace::TClock::time_point> DueAt() const { return pace_.DueAt(); }

private:
    TOverlayWindow(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root), atoms_(connection) {}
    // Why not, when another client holds the keyboard or the pointer past
    // the grab time; they are asked for and let go again at once, in one
    // go, so that no locker starting meanwhile finds them held.
    std::string HeldByAnother(const std::string& shown) const;
    // True for a window out of the window manager's hands, shown over a
    // whole monitor and over this one (or over every window, as the
    // compositing overlay is): a screen locker's or another screensaver's,
    // which the overlay gives way to.
    bool ComesOver(xcb_window_t window);
    // Raises the window over the windows that came over it, and takes the
    // focus back from another window given it.
    void Restack();

    std::unique_ptr<TScreenClaim> claim_;
    xcb_connection_t* connection_;
    xcb_window_t root_;
    TWmAtoms atoms_;
    xcb_window_t window_ = XCB_NONE;
    xcb_cursor_t cursor_ = XCB_NONE;
    // The focus before the overlay took it, given back as it goes.
    xcb_window_t focusBefore_ = XCB_NONE;
    std::uint8_t revertBefore_ = XCB_INPUT_FOCUS_POINTER_ROOT;
    TInputEnding ending_;
    TRestackPace pace_;
    bool ended_ = false;
};
