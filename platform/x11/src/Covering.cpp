#include "Covering.h"

#include "XcbReply.h"

#include <xcb/shape.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// The question for a window's types (_NET_WM_WINDOW_TYPE).
xcb_get_property_cookie_t AskTypes(xcb_connection_t* connection, const TWmAtoms& atoms, xcb_window_t window)
{
    return xcb_get_property(connection, 0, window, atoms.Ewmh()->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 32);
}

// True where the types asked say the window is the desktop's.
bool IsDesktopWindow(xcb_connection_t* connection, const TWmAtoms& atoms, xcb_get_property_cookie_t types)
{
    const auto reply = Own(xcb_get_property_reply(connection, types, nullptr));
    xcb_ewmh_get_atoms_reply_t listed;
    if (xcb_ewmh_get_wm_window_type_from_reply(&listed, reply.get()) == 0) return false;
    const xcb_atom_t* begin = listed.atoms;
    const xcb_atom_t* end = begin + listed.atoms_len;
    return std::find(begin, end, atoms.Ewmh()->_NET_WM_WINDOW_TYPE_DESKTOP) != end;
}

// The question for a window's WM_CLASS, which is read here and not by
// xcb_icccm, which can read past the property's end where it holds nothing
// or no class.
xcb_get_property_cookie_t AskClass(xcb_connection_t* connection, xcb_window_t window)
{
    return xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
}

std::string ClassOf(xcb_connection_t* connection, xcb_get_property_cookie_t asked)
{
    const auto property = Own(xcb_get_property_reply(connection, asked, nullptr));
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

// A window manager's frame holds the program's window one level down
// (marco, xfwm4, openbox) or two (KWin's frame, then its wrapper).
constexpr int FrameDepth = 2;

// Of these windows and those up to this many levels below them, the first
// that the window manager marks with WM_STATE, in the order of a walk that
// looks at each window, then below it, then at the next. A level's
// questions are all asked before the first answer is read: a round trip a
// level, however many windows it holds.
xcb_window_t FirstMarked(xcb_connection_t* connection, xcb_atom_t wmState, const std::vector<xcb_window_t>& windows, int depth)
{
    struct TAsked {
        xcb_get_property_cookie_t state;
        std::optional<xcb_query_tree_cookie_t> tree;
    };
    std::vector<TAsked> asked;
    asked.reserve(windows.size());
    for (const xcb_window_t window : windows)
        asked.push_back({xcb_get_property(connection, 0, window, wmState, wmState, 0, 1),
                         depth > 0 ? std::optional(xcb_query_tree(connection, window)) : std::nullopt});
    // The first marked one, and what lies below the ones before it, which
    // comes before it; every answer is read.
    xcb_window_t marked = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> below;
    for (std::size_t each = 0; each < windows.size(); ++each) {
        const auto state = Own(xcb_get_property_reply(connection, asked[each].state, nullptr));
        if (marked == XCB_WINDOW_NONE && state && state->type == wmState) marked = windows[each];
        if (!asked[each].tree) continue;
        const auto tree = Own(xcb_query_tree_reply(connection, *asked[each].tree, nullptr));
        if (marked != XCB_WINDOW_NONE || !tree) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        below.insert(below.end(), children, children + xcb_query_tree_children_length(tree.get()));
    }
    if (!below.empty())
        if (const xcb_window_t deeper = FirstMarked(connection, wmState, below, depth - 1); deeper != XCB_WINDOW_NONE) return deeper;
    return marked;
}

// The program's own window, which the window manager marks with WM_STATE:
// the root's child itself, or the one its frame holds; none for a window
// of no program's (a frame still empty, a menu of no window manager's).
xcb_window_t ClientWithin(xcb_connection_t* connection, const TWmAtoms& atoms, xcb_window_t window)
{
    return FirstMarked(connection, atoms.WmState(), {window}, FrameDepth);
}

// Where a frame of 32-bit depth (KWin's, whose shadows let what lies below
// show through) hides what lies below: the program's window inside it, if
// that draws opaquely or is the desktop's own, whose picture is its
// wallpaper whatever its depth.
std::optional<TArea> OpaqueClientArea(xcb_connection_t* connection, const TWmAtoms& atoms, xcb_window_t root, xcb_window_t frame)
{
    const xcb_window_t client = ClientWithin(connection, atoms, frame);
    if (client == XCB_WINDOW_NONE) return std::nullopt;
    // Asked together: one round trip.
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, client);
    const xcb_translate_coordinates_cookie_t positionAsked = xcb_translate_coordinates(connection, client, root, 0, 0);
    const xcb_get_property_cookie_t typesAsked = AskTypes(connection, atoms, client);
    const auto geometry = Own(xcb_get_geometry_reply(connection, geometryAsked, nullptr));
    const auto position = Own(xcb_translate_coordinates_reply(connection, positionAsked, nullptr));
    const bool desktop = IsDesktopWindow(connection, atoms, typesAsked);
    if (!geometry || !position || (geometry->depth == 32 && !desktop)) return std::nullopt;
    return TArea{position->dst_x, position->dst_y, geometry->width, geometry->height};
}

bool HasShapes(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape != nullptr && shape->present != 0;
}

// The two questions whose answers tell a window's bounding shape.
struct TShapeAsked {
    xcb_shape_query_extents_cookie_t extents;
    xcb_shape_get_rectangles_cookie_t rectangles;
};

TShapeAsked AskShape(xcb_connection_t* connection, xcb_window_t window)
{
    return {xcb_shape_query_extents(connection, window), xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING)};
}

// The pieces of a window whose bounding shape the server gave, placed where
// the window's inside corner (within its border) lies on the root; its box
// where it is not shaped or the answers did not come.
std::vector<TArea> Pieces(xcb_connection_t* connection, TShapeAsked asked, TArea box, int borderWidth)
{
    const auto shaped = Own(xcb_shape_query_extents_reply(connection, asked.extents, nullptr));
    const auto reply = Own(xcb_shape_get_rectangles_reply(connection, asked.rectangles, nullptr));
    if (!shaped || shaped->bounding_shaped == 0 || !reply) return {box};
    std::vector<TArea> pieces;
    const xcb_rectangle_t* each = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int piece = 0; piece < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++piece)
        pieces.push_back(Intersection(box, {box.Left + borderWidth + each[piece].x, box.Top + borderWidth + each[piece].y,
                                            each[piece].width, each[piece].height}));
    return pieces;
}

} // namespace

namespace Covering {

std::vector<TArea> ShapeOf(xcb_connection_t* connection, xcb_window_t window, TArea box, int borderWidth)
{
    if (!HasShapes(connection)) return {box};
    return Pieces(connection, AskShape(connection, window), box, borderWidth);
}

std::vector<TWindowOver> WindowsOver(xcb_connection_t* connection, const TWmAtoms& atoms, xcb_window_t root, xcb_window_t window)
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
    // Then the shapes of those that draw opaquely: a round trip more.
    struct TShown {
        xcb_window_t window;
        TArea box;
        int borderWidth;
        // Asked where the server has shapes and the window's box is its own.
        std::optional<TShapeAsked> shape;
    };
    std::vector<TShown> shown;
    const bool shapes = HasShapes(connection);
    for (std::size_t each = 0; each < asked.size(); ++each) {
        const xcb_window_t child = first[1 + each];
        const auto attributes = Own(xcb_get_window_attributes_reply(connection, asked[each].first, nullptr));
        const auto geometry = Own(xcb_get_geometry_reply(connection, asked[each].second, nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        if (geometry->depth == 32) {
            if (const std::optional<TArea> area = OpaqueClientArea(connection, atoms, root, child)) shown.push_back({child, *area, 0, {}});
            continue;
        }
        const int border = 2 * geometry->border_width;
        shown.push_back({child, {geometry->x, geometry->y, geometry->width + border, geometry->height + border}, geometry->border_width,
                         shapes ? std::optional(AskShape(connection, child)) : std::nullopt});
    }
    for (const TShown& window : shown)
        over.push_back({window.window, window.shape ? Pieces(connection, *window.shape, window.box, window.borderWidth)
                                                    : std::vector<TArea>{window.box}});
    return over;
}

std::string DesktopProgramOf(xcb_connection_t* connection, const TWmAtoms& atoms, xcb_window_t window)
{
    const xcb_window_t client = ClientWithin(connection, atoms, window);
    if (client == XCB_WINDOW_NONE) return {};
    // Asked together: one round trip.
    const xcb_get_property_cookie_t typesAsked = AskTypes(connection, atoms, client);
    const xcb_get_property_cookie_t classAsked = AskClass(connection, client);
    const bool desktop = IsDesktopWindow(connection, atoms, typesAsked);
    std::string program = ClassOf(connection, classAsked);
    return desktop ? program : std::string();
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
