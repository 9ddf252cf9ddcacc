#pragma once

#include "platform/Opening.h"
#include "platform/SaverScreen.h"

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <string>

// What a claim is on a screen: its one desktop background, or its one overlay.
enum class TClaimed { Background, Overlay };

// The one desktop background (or overlay) of an X display screen, whichever
// viewer draws it: a manager selection as the ICCCM describes them (its
// section 2.8), named _METABALLS_BACKGROUND_S (_METABALLS_OVERLAY_S) and the
// screen's number, held by a small window of its own. One that starts takes
// the selection over, as window managers do with --replace; the one that
// held it sees it taken and ends, and its window goes with it. Of several
// that start at the same moment, the one the server gave the latest time
// holds it; the others see it taken, or never theirs, and end.
class TScreenClaim {
public:
    // What held the selection before the claim was had: nothing, or a
    // holder that ended.
    enum class TEarlier { None, Ended };
    // How long an earlier holder is given to end once its selection is taken.
    static constexpr std::chrono::seconds EndingTime{5};

    // Takes the selection of the screen whose root this is, on this
    // connection to the display shown (its name in messages), and waits for
    // an earlier holder's window to go. Events of the connection's other
    // windows that come meanwhile are dropped. None, and why not, where the
    // earlier holder was told to end and has not (stopped, or hung: status
    // 1), or one that started at the same moment took the selection over
    // before this one had it (status 0, as for a holder that ends for
    // another).
    static TOpening<TScreenClaim> Take(xcb_connection_t* connection, xcb_window_t root, int screenNumber, TClaimed claimed,
                                       const std::string& shown);
    TEarlier Earlier() const { return earlier_; }
    ~TScreenClaim();
    TScreenClaim(const TScreenClaim&) = delete;
    TScreenClaim& operator=(const TScreenClaim&) = delete;

    // Ends the background and the overlay that run on the display's screen
    // (empty: the one DISPLAY names), taking each claim over and letting it
    // go at once, and waits until they have: opens nothing, with status 0
    // when one ended, else 1 and why.
    static TSaverScreenOpening EndHolders(const std::string& displayName);

    // True for the event that says another program took the selection.
    bool TakenAway(const xcb_generic_event_t& event) const;
    // Marks a window as one that a holder of this claim shows, and tells
    // such a window: one of a start that lost the claim, and ends by itself,
    // which another holder takes for no stranger's.
    void Mark(xcb_window_t window) const;
    bool Marked(xcb_window_t window) const;

private:
    TScreenClaim(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t selection)
        : connection_(connection), window_(window), selection_(selection)
    {
    }
    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_atom_t selection_;
    TEarlier earlier_ = TEarlier::None;
};
