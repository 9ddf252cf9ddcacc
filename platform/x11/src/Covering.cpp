#include "Covering.h"

#include "XcbAtom.h"
#include "XcbReply.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace {

bool IsDesktopWindow(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t desktop = Atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const auto type = Own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 32), nullptr));
    if (!type || type->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(type.get()));
    const int count = xcb_get_property_value_length(type.get()) / 4;
    return std::find(atoms, atoms + count, desktop) != atoms + count;
}

std::string ClassOf(xcb_connection_t* connection, xcb_window_t window)
{
    const auto property = Own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!property) return {};
    const char* text = static_cast<const char*>(xcb_get_property_value(property.get()));
    const std::string both(text, static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
    // Instance, then class, each ended by a zero byte; the class in lower
    // case is the program's name (caja's instance is "desktop_window").
    const std::size_t end = both.find('\0');
    std::string name = end == std::string::npos ? both : both.substr(end + 1, both.find('\0', end + 1) - end - 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

} // namespace

namespace Covering {

std::vector<TWindowOver> WindowsOver(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
    std::vector<TWindowOver> over;
    const auto tree = Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree) return over;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Bottom first: the ones after the window are over it.
    const xcb_window_t* first = std::find(children, children + count, window);
    if (first == children + count) return over;
    // Every question asked before the first answer is read: one round trip for all.
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> asked;
    for (const xcb_window_t* child = first + 1; child != children + count; ++child)
        asked.emplace_back(xcb_get_window_attributes(connection, *child), xcb_get_geometry(connection, *child));
    for (std::size_t each = 0; each < asked.size(); ++each) {
        const auto attributes = Own(xcb_get_window_attributes_reply(connection, asked[each].first, nullptr));
        const auto geometry = Own(xcb_get_geometry_reply(connection, asked[each].second, nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || geometry->depth == 32)
            continue;
        const int border = 2 * geometry->border_width;
        over.push_back({first[1 + each], {geometry->x, geometry->y, geometry->width + border, geometry->height + border}});
    }
    return over;
}

std::string DesktopProgramOf(xcb_connection_t* connection, xcb_window_t window)
{
    if (IsDesktopWindow(connection, window)) return ClassOf(connection, window);
    // A window manager's frame: the program's window is in it.
    const auto tree = Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int each = 0; each < xcb_query_tree_children_length(tree.get()); ++each)
        if (IsDesktopWindow(connection, children[each])) return ClassOf(connection, children[each]);
    return {};
}

std::string WhyHidden(const std::string& desktopProgram)
{
    struct KnownDesktop {
        const char* program;
        const char* letItShow;
    };
    static constexpr KnownDesktop Known[] = {
        {"caja", "'gsettings set org.mate.background show-desktop-icons false' lets it show"},
        {"pcmanfm", "'pcmanfm --desktop-off' lets it show"},
        {"pcmanfm-qt", "'pcmanfm-qt --desktop-off' lets it show"},
        {"xfdesktop", "'xfdesktop --quit' lets it show"},
        {"plasmashell", "Plasma's desktop offers no way to show another program's background"},
    };
    const std::string covers = "the desktop of " + desktopProgram + " covers the background, which rests while it does";
    for (const KnownDesktop& known : Known)
        if (desktopProgram == known.program) return covers + "; " + known.letItShow;
    return covers;
}

} // namespace Covering
