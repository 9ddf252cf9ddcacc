/*
 * Climbs from a window to the root one parent at a time, asking the server for events of each
 * ancestor and listing it, so that Has can answer from the list without a round trip.
 */
#include "Ancestors.h"

#include "EventMask.h"
#include "XcbReply.h"

#include <algorithm>
#include <cstdint>

TAncestors::TAncestors(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root, TOtherWindows otherWindows)
    : connection_(connection), window_(window), root_(root), otherWindows_(otherWindows)
{
    Watch();
}

void TAncestors::Watch()
{
    ancestors_.clear();
    // For a window inside a frame on the root, the list becomes frame, then root; for the root
    // itself it stays empty.
    for (xcb_window_t at = window_; at != root_;) {
        const auto tree = Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, at), nullptr));
        // A window destroyed meanwhile gives no reply: the climb ends, keeping the ancestors found
        // so far.
        if (!tree || tree->parent == XCB_NONE) break;
        // The root's substructure tells of the other windows.
        const bool others = otherWindows_ == TOtherWindows::Watched && tree->parent == root_;
        WatchEvents(connection_, tree->parent, XCB_EVENT_MASK_STRUCTURE_NOTIFY | (others ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0));
        ancestors_.push_back(tree->parent);
        at = tree->parent;
    }
}

bool TAncestors::Has(xcb_window_t window) const { return std::find(ancestors_.begin(), ancestors_.end(), window) != ancestors_.end(); }
