#include "DesktopWindow.h"

#include "ChildEvents.h"
#include "DisplayName.h"
#include "OwnWindow.h"
#include "WindowManagerName.h"
#include "XcbReply.h"

#include <xcb/shape.h>
#include <xcb/xcb_event.h>
#include <xcb/xcb_icccm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// _NET_WM_DESKTOP's value for a window on every workspace.
constexpr std::uint32_t EveryDesktop = 0xFFFFFFFF;

// The name GNOME's mutter gives itself on the root window.
constexpr const char* GnomeShell = "GNOME Shell";

// _NET_WM_BYPASS_COMPOSITOR's value that asks to be composited: a
// compositing manager that lets a window over the whole screen draw
// straight to it (xfwm4's overlays) would show it over every other.
constexpr std::uint32_t KeepCompositing = 2;

} // namespace

TOpening<TDesktopWindow> TDesktopWindow::Open(const std::string& displayName)
{
    const TScreenConnection opened = OwnWindow::Connect(displayName);
    if (opened.Screen == nullptr) return {nullptr, opened.Error};
    xcb_connection_t* connection = opened.Connection;
    const xcb_screen_t* screen = opened.Screen;
    std::unique_ptr<TDesktopWindow> desktop(new TDesktopWindow(connection, screen->root));
    // The one that ran before ends before this one draws.
    TOpening<TScreenClaim> taking = TScreenClaim::Take(connection, screen->root, opened.Number, TClaimed::Background, DisplayToOpen(displayName));
    if (!taking.Value)
        return {nullptr, std::move(taking.Error), taking.Status};
    desktop->claim_ = std::move(taking.Value);

    desktop->window_ = xcb_generate_id(connection);
    // Black until the first frame, which comes at once. Kept from the
    // window manager (override-redirect): one that frames it would put a
    // frame window around it that takes the clicks its empty input region
    // lets through, and one that switches workspaces would hide it; so it
    // keeps itself below every other window. Unmanaged, it is on every
    // workspace, in no taskbar or pager and never focused by the window
    // manager; of the window manager's hints and states only its type
    // counts, which compositing managers read of unmanaged windows too.
    // GNOME Shell's mutter, though, stacks such a window above every window
    // and the top bar, and frames none of the desktop's type: there it is
    // left in its hands, which keep it over the shell's own wallpaper and
    // below every window, out of alt-tab and the overview, and which read
    // its hints: no focus, every workspace, no taskbar or pager.
    if (WindowManagerName(desktop->atoms_, screen->root) == GnomeShell) desktop->keeping_ = TKeeping::ByTheWindowManager;
    const std::uint32_t values[] = {screen->black_pixel, desktop->keeping_ == TKeeping::ByItself ? 1u : 0u};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, desktop->window_, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    const xcb_window_t window = desktop->window_;
    OwnWindow::Name(desktop->atoms_, window);
    xcb_ewmh_connection_t* ewmh = desktop->atoms_.Ewmh();
    xcb_atom_t type = ewmh->_NET_WM_WINDOW_TYPE_DESKTOP;
    xcb_ewmh_set_wm_window_type(ewmh, window, 1, &type);
    if (desktop->keeping_ == TKeeping::ByTheWindowManager) {
        // Of the hints only the input one, false: the window takes no focus.
        xcb_icccm_wm_hints_t hints{};
        xcb_icccm_wm_hints_set_input(&hints, 0);
        xcb_icccm_set_wm_hints(connection, window, &hints);
        xcb_atom_t states[] = {ewmh->_NET_WM_STATE_BELOW, ewmh->_NET_WM_STATE_STICKY, ewmh->_NET_WM_STATE_SKIP_TASKBAR,
                               ewmh->_NET_WM_STATE_SKIP_PAGER};
        xcb_ewmh_set_wm_state(ewmh, window, static_cast<std::uint32_t>(std::size(states)), states);
        xcb_ewmh_set_wm_desktop(ewmh, window, EveryDesktop);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktop->atoms_.BypassCompositor(), XCB_ATOM_CARDINAL, 32, 1,
                        &KeepCompositing);
    // An empty input region: every click, drag and turn of the wheel goes to
    // what lies below, the root window, where the window manager and the
    // desktop take them, as if the background were not there.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (shape != nullptr && shape->present != 0)
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr);
    desktop->Lower();
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return {std::move(desktop), {}};
}

void TDesktopWindow::LowerWhenDue()
{
    if (pace_.Due(TRestackPace::TClock::now())) Lower();
}

void TDesktopWindow::Lower()
{
    if (keeping_ == TKeeping::ByTheWindowManager) return;
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(connection_);
}

bool TDesktopWindow::Handle(const xcb_generic_event_t& event)
{
    switch (event.response_type & XCB_EVENT_RESPONSE_TYPE_MASK) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.event != root_ || configure.window == root_) return false;
        // Nothing below it: it went to the bottom, beneath the background.
        if (configure.window != window_ && configure.above_sibling == XCB_NONE) pace_.Want();
        return true;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto& circulate = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
        if (circulate.event != root_) return false;
        if (circulate.window != window_ && circulate.place == XCB_PLACE_ON_BOTTOM) pace_.Want();
        return true;
    }
    // Windows shown, hidden, gone or put elsewhere leave the stacking below
    // as it was (new ones come on top).
    case XCB_MAP_NOTIFY: return OfAChild<xcb_map_notify_event_t>(event, root_);
    case XCB_UNMAP_NOTIFY: return OfAChild<xcb_unmap_notify_event_t>(event, root_);
    case XCB_DESTROY_NOTIFY: return OfAChild<xcb_destroy_notify_event_t>(event, root_);
    case XCB_REPARENT_NOTIFY: return OfAChild<xcb_reparent_notify_event_t>(event, root_);
    case XCB_GRAVITY_NOTIFY: return OfAChild<xcb_gravity_notify_event_t>(event, root_);
    default:
        return false;
    }
}

TDesktopWindow::~TDesktopWindow()
{
    claim_.reset();
    if (window_ != XCB_NONE && xcb_connection_has_error(connection_) == 0) xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
}

void TDesktopWindow::FitRoot() { OwnWindow::FitRoot(connection_, window_, root_); }
