#pragma once

#include <xcb/xcb.h>

#include <vector>

// Whether a show watches the root's other children too (to know what lies
// over its window), besides its window's own ancestors.
enum class TOtherWindows { Unwatched, Watched };

// A window's ancestors up to the root, watched on a connection for their
// moves, changes of size and being put elsewhere, which change what the
// screen shows of the window; and the root's other children, where asked.
// Several programs may watch a window's structure: this takes nothing from
// its owner, nor from what the connection watched of them before.
class TAncestors {
public:
    TAncestors(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root, TOtherWindows otherWindows);

    // Finds and watches them again, once the window or one of them was put
    // into another.
    void Watch();
    bool Has(xcb_window_t window) const;

private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_window_t root_;
    TOtherWindows otherWindows_;
    std::vector<xcb_window_t> ancestors_;
};
