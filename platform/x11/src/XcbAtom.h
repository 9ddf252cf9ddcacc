#pragma once

#include "XcbReply.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

// The atom of this name on the server, made if it is new; none when the
// connection has broken.
inline xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name)
{
    const auto reply = Own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}
