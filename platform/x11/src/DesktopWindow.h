#pragma once

#include "platform/Opening.h"

#include "RestackPace.h"
#include "ScreenClaim.h"
#include "WmAtoms.h"

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>

// A window of the desktop's own type over the whole screen, for frames shown
// as the desktop's background: below every other window, on every
// workspace, in no taskbar or pager, taking no focus and no input, out of
// the window manager's hands (in them, under GNOME Shell). It is made on a
// connection of its own, which holds it for as long as the object lives and
// which its frames and its events share.
class TDesktopWindow {
public:
    // Makes and shows the window on the display named (empty: the one
    // DISPLAY names), titled "Metaballs" and of the program's class, once it
    // has taken over from the background that ran on its screen, if any.
    static TOpening<TDesktopWindow> Open(const std::string& displayName);
    ~TDesktopWindow();
    TDesktopWindow(const TDesktopWindow&) = delete;
    TDesktopWindow& operator=(const TDesktopWindow&) = delete;

    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Window() const { return window_; }
    xcb_window_t Root() const { return root_; }
    const TWmAtoms& Atoms() const { return atoms_; }
    // Gives the window the root window's size again, after the screen's changed.
    void FitRoot();
    // Takes an event about one of the root window's other children (their
    // windows shown, moved, restacked or gone), as a watch of the root's
    // substructure reports them, wanting the window put back below one that
    // went beneath it; false for any other event.
    bool Handle(const xcb_generic_event_t& event);
    // True for the event that says another background took the screen over.
    bool TakenOver(const xcb_generic_event_t& event) const { return claim_ && claim_->TakenAway(event); }
    // Lowers the window where that falls due.
    void LowerWhenDue();
    // When a lowering falls due, if one is wanted.
    std::optional<TRestackPace::TClock::time_point> DueAt() const { return pace_.DueAt(); }

private:
    // Lowers the window below every other, where it keeps itself there.
    void Lower();
    // Who keeps the window below every other.
    enum class TKeeping { ByItself, ByTheWindowManager };
    TKeeping keeping_ = TKeeping::ByItself;
    std::unique_ptr<TScreenClaim> claim_;
    TRestackPace pace_;

    TDesktopWindow(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root), atoms_(connection) {}

    xcb_connection_t* connection_;
    xcb_window_t root_;
    TWmAtoms atoms_;
    xcb_window_t window_ = XCB_NONE;
};
