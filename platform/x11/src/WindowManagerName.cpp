#include "WindowManagerName.h"

#include "XcbAtom.h"
#include "XcbReply.h"

namespace {

// The window a WINDOW property of this window names, if it names one.
xcb_window_t NamedWindow(xcb_connection_t* connection, xcb_window_t of, xcb_atom_t property)
{
    const auto reply = Own(xcb_get_property_reply(connection, xcb_get_property(connection, 0, of, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return XCB_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

std::string WindowManagerName(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t named = NamedWindow(connection, root, check);
    // A window left by a window manager that ended names no longer itself.
    if (named == XCB_NONE || NamedWindow(connection, named, check) != named) return {};
    constexpr std::uint32_t LongestName = 256;
    const auto reply = Own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, named, Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"), 0, LongestName / 4),
        nullptr));
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}
