/*
 * Asks the X server for the rectangles of its monitors, by RandR first and Xinerama second, and
 * arms the event that tells of a change. Both queries give an empty list when the extension is
 * absent or a reply fails, so the caller can't tell a failure from a screen with nothing to
 * report. The queries wait for the server's replies and no list is kept between calls, so a caller
 * asks again once the change event arrives.
 */
#include "Monitors.h"

#include "XcbReply.h"

#include <xcb/randr.h>
#include <xcb/xinerama.h>

#include <cstdlib>
#include <memory>

namespace {

bool HasRandrMonitors(xcb_connection_t* connection)
{
    // This data belongs to the connection, which caches it, so it is neither wrapped in Own nor
    // freed.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (extension == nullptr || extension->present == 0) return false;
    const auto version = Own(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    // Version 1.4 fails here, while 1.5 and 2.0 pass.
    return version && (version->major_version > 1 || version->minor_version >= 5);
}

std::vector<TArea> RandrMonitors(xcb_connection_t* connection, xcb_window_t root)
{
    std::vector<TArea> monitors;
    if (!HasRandrMonitors(connection)) return monitors;
    // The 1 asks for active monitors only.
    const auto reply = Own(xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
    if (!reply) return monitors;
    for (auto monitor = xcb_randr_get_monitors_monitors_iterator(reply.get()); monitor.rem > 0; xcb_randr_monitor_info_next(&monitor))
        monitors.push_back({monitor.data->x, monitor.data->y, monitor.data->width, monitor.data->height});
    return monitors;
}

std::vector<TArea> XineramaHeads(xcb_connection_t* connection)
{
    std::vector<TArea> heads;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xinerama_id);
    if (extension == nullptr || extension->present == 0) return heads;
    const auto active = Own(xcb_xinerama_is_active_reply(connection, xcb_xinerama_is_active(connection), nullptr));
    if (!active || active->state == 0) return heads;
    const auto screens = Own(xcb_xinerama_query_screens_reply(connection, xcb_xinerama_query_screens(connection), nullptr));
    if (!screens) return heads;
    // The iterator points into the reply, which must stay alive until the loop is done.
    for (auto head = xcb_xinerama_query_screens_screen_info_iterator(screens.get()); head.rem > 0; xcb_xinerama_screen_info_next(&head))
        heads.push_back({head.data->x_org, head.data->y_org, head.data->width, head.data->height});
    return heads;
}

} // namespace

std::vector<TArea> MonitorsOf(xcb_connection_t* connection, xcb_window_t root)
{
    std::vector<TArea> monitors = RandrMonitors(connection, root);
    // A single monitor is not an answer yet: Xinerama may still know of more.
    if (monitors.size() >= 2) return monitors;
    monitors = XineramaHeads(connection);
    if (monitors.size() >= 2) return monitors;
    return {};
}

int WatchMonitors(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (extension == nullptr || extension->present == 0) return 0;
    xcb_randr_select_input(connection, root, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    // Extension events are numbered from a base the server picks, so the type is known only at run
    // time. The request above is merely queued and goes out with the connection's next flush or
    // awaited reply.
    return extension->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY;
}
