#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>

// The atoms of the window manager conventions, interned on a connection in
// one round trip and held for as long as it lives: the EWMH's, through
// xcb_ewmh, whose calls go through that connection, and two that it does not
// name. Atoms are the server's: they serve every connection to the same
// display. None of them is known where the connection has broken.
class TWmAtoms {
public:
    explicit TWmAtoms(xcb_connection_t* connection);

    // For xcb_ewmh's calls, and the EWMH's atoms.
    xcb_ewmh_connection_t* Ewmh() const { return ewmh_.get(); }
    // The ICCCM's mark of a program's window that a window manager manages.
    xcb_atom_t WmState() const { return wmState_; }
    // The hint that asks a compositing manager to go on compositing a
    // window over the whole screen, or not to.
    xcb_atom_t BypassCompositor() const { return bypassCompositor_; }

private:
    struct TWipe {
        void operator()(xcb_ewmh_connection_t* ewmh) const;
    };
    std::unique_ptr<xcb_ewmh_connection_t, TWipe> ewmh_;
    xcb_atom_t wmState_ = XCB_NONE;
    xcb_atom_t bypassCompositor_ = XCB_NONE;
};
