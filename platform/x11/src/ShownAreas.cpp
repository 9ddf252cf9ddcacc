#include "ShownAreas.h"

#include "MonitorLayout.h"
#include "Monitors.h"
#include "XcbReply.h"

std::optional<TShownAreas> FindShownAreas(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root)
{
    const auto where = xcb_translate_coordinates(connection, window, root, 0, 0);
    const auto rootSize = xcb_get_geometry(connection, root);
    // The size is read back, not taken from the events: a server that joins
    // screens with Xinerama may tell of its root window at the size of its
    // first screen alone, as when a window that covered them all goes.
    const auto ownSize = xcb_get_geometry(connection, window);
    const auto position = Own(xcb_translate_coordinates_reply(connection, where, nullptr));
    const auto geometry = Own(xcb_get_geometry_reply(connection, rootSize, nullptr));
    const auto size = Own(xcb_get_geometry_reply(connection, ownSize, nullptr));
    if (!position || !geometry || !size) return std::nullopt;
    const int width = size->width;
    const int height = size->height;
    return TShownAreas{
        Intersection({0, 0, width, height}, {-position->dst_x, -position->dst_y, geometry->width, geometry->height}),
        MonitorLayout::AnimationAreas(MonitorsOf(connection, root), {position->dst_x, position->dst_y, width, height})};
}
