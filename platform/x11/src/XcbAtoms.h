#pragma once

#include "XcbReply.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

// Atoms interned several at a time: every name is asked before the first
// answer is read, so that they all cost one round trip.

// The questions for the atoms of these names, sent but not yet answered.
inline std::vector<xcb_intern_atom_cookie_t> AskAtoms(xcb_connection_t* connection, const std::vector<std::string>& names)
{
    std::vector<xcb_intern_atom_cookie_t> asked;
    asked.reserve(names.size());
    for (const std::string& name : names)
        asked.push_back(xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
    return asked;
}

// Their answers, in the order asked: the atoms of those names on the
// server, made where they were new; none for each when the connection has
// broken.
inline std::vector<xcb_atom_t> AtomsAnswered(xcb_connection_t* connection, const std::vector<xcb_intern_atom_cookie_t>& asked)
{
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(asked.size());
    for (const xcb_intern_atom_cookie_t cookie : asked) {
        const auto reply = Own(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : XCB_NONE);
    }
    return atoms;
}

// The atoms of these names, in one round trip.
inline std::vector<xcb_atom_t> Atoms(xcb_connection_t* connection, const std::vector<std::string>& names)
{
    return AtomsAnswered(connection, AskAtoms(connection, names));
}
