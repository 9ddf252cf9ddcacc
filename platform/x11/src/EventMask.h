#pragma once

#include "XcbReply.h"

#include <xcb/xcb.h>

#include <cstdint>

// Adds these events to those the connection takes of the window, keeping
// the ones it took already: one connection may watch a window for several
// of its parts, and selecting events replaces what the connection selected
// before. False when the window is not there.
inline bool WatchEvents(xcb_connection_t* connection, xcb_window_t window, std::uint32_t events)
{
    const auto attributes = Own(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes) return false;
    const std::uint32_t mask = attributes->your_event_mask | events;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    return true;
}
