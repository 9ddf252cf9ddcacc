#include "WmAtoms.h"

#include "XcbAtoms.h"

TWmAtoms::TWmAtoms(xcb_connection_t* connection) : ewmh_(new xcb_ewmh_connection_t{})
{
    ewmh_->connection = connection;
    // A broken connection has no setup, which xcb_ewmh reads.
    if (xcb_connection_has_error(connection) != 0) return;
    // Two more go in the library's round trip: asked before its atoms, read after them.
    const std::vector<xcb_intern_atom_cookie_t> others = AskAtoms(connection, {"WM_STATE", "_NET_WM_BYPASS_COMPOSITOR"});
    xcb_intern_atom_cookie_t* asked = xcb_ewmh_init_atoms(connection, ewmh_.get());
    // Failing, the library frees what it holds, and the atoms stay none.
    if (asked == nullptr || xcb_ewmh_init_atoms_replies(ewmh_.get(), asked, nullptr) == 0) {
        *ewmh_ = xcb_ewmh_connection_t{};
        ewmh_->connection = connection;
    }
    const std::vector<xcb_atom_t> atoms = AtomsAnswered(connection, others);
    wmState_ = atoms[0];
    bypassCompositor_ = atoms[1];
}

void TWmAtoms::TWipe::operator()(xcb_ewmh_connection_t* ewmh) const
{
    xcb_ewmh_connection_wipe(ewmh);
    delete ewmh;
}
