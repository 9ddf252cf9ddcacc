#pragma once

#include <xcb/xcb.h>

// True for an event that the root window's watch of its substructure
// reported, of one of its children: not the same event of the child's own
// watch, nor of the root's.
template <typename Event> bool OfAChild(const xcb_generic_event_t& event, xcb_window_t root)
{
    const auto& of = reinterpret_cast<const Event&>(event);
    return of.event == root && of.window != root;
}
