#include "OverlayWindow.h"

#include "ChildEvents.h"
#include "Covering.h"
#include "DisplayName.h"
#include "MonitorLayout.h"
#include "Monitors.h"
#include "OwnWindow.h"
#include "XcbReply.h"

#include <xcb/xcb_aux.h>
#include <xcb/xcb_event.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// How often a held keyboard or pointer is looked at again.
constexpr std::chrono::milliseconds AskAgain{50};

// The window's own events: the input that ends it, the focus and the
// pointer taken from it by another client's grab, and being covered.
constexpr std::uint32_t OwnEvents = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION |
                                    XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_VISIBILITY_CHANGE;

// True when the pieces together cover one of the monitors whole (the
// screen, where it is one).
bool CoversAMonitor(const std::vector<TArea>& pieces, const std::vector<TArea>& monitors, TArea screen)
{
    const auto covers = [&](TArea monitor) { return MonitorLayout::Uncovered(monitor, pieces).empty(); };
    if (monitors.empty()) return covers(screen);
    return std::any_of(monitors.begin(), monitors.end(), covers);
}

} // namespace

TOpening<TOverlayWindow> TOverlayWindow::Open(const std::string& displayName)
{
    const TScreenConnection opened = OwnWindow::Connect(displayName);
    if (opened.Screen == nullptr) return {nullptr, opened.Error};
    xcb_connection_t* connection = opened.Connection;
    const xcb_screen_t* screen = opened.Screen;
    std::unique_ptr<TOverlayWindow> overlay(new TOverlayWindow(connection, screen->root));
    // Looked at before the claim is taken: the look is a grab of a moment,
    // which an overlay shown already gives way to, as to any grab, and only
    // one that took the claim earlier than this one may be shown already.
    if (std::string refused = overlay->HeldByAnother(DisplayToOpen(displayName)); !refused.empty())
        return {nullptr, std::move(refused)};
    // The one that ran before ends before this one shows.
    TOpening<TScreenClaim> taking =
        TScreenClaim::Take(connection, screen->root, opened.Number, TClaimed::Overlay, DisplayToOpen(displayName));
    if (!taking.Value) return {nullptr, std::move(taking.Error), taking.Status};
    overlay->claim_ = std::move(taking.Value);

    // A cursor of one pixel that shows nothing: its mask is all clear.
    const xcb_pixmap_t nothing = xcb_generate_id(connection);
    xcb_create_pixmap(connection, 1, nothing, screen->root, 1, 1);
    overlay->cursor_ = xcb_generate_id(connection);
    xcb_create_cursor(connection, overlay->cursor_, nothing, nothing, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_pixmap(connection, nothing);

    overlay->window_ = xcb_generate_id(connection);
    // Black until the first frame, which comes at once; kept from the window
    // manager, which would frame it, move it or stack it below its panels.
    const std::uint32_t values[] = {screen->black_pixel, 1, OwnEvents, overlay->cursor_};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, overlay->window_, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    const xcb_window_t window = overlay->window_;
    OwnWindow::Name(overlay->atoms_, window);
    overlay->claim_->Mark(window);
    // The other windows' maps and restackings tell what comes over it.
    const std::uint32_t others = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &others);
    const xcb_get_input_focus_cookie_t focus = xcb_get_input_focus(connection);
    xcb_map_window(connection, window);
    // Shown at once, for no window manager maps it: it can take the focus,
    // so that no key reaches the window that had it.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    if (const auto before = Own(xcb_get_input_focus_reply(connection, focus, nullptr))) {
        overlay->focusBefore_ = before->focus;
        overlay->revertBefore_ = before->revert_to;
    }
    // Where the pointer is as the overlay comes: its motion counts from there.
    if (const auto pointer = Own(xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr)))
        overlay->ending_.PointerEntered(pointer->root_x, pointer->root_y);
    if (xcb_connection_has_error(connection) != 0)
        return {nullptr, "the X11 connection to display '" + DisplayToOpen(displayName) + "' broke"};
    return {std::move(overlay), {}};
}

std::string TOverlayWindow::HeldByAnother(const std::string& shown) const
{
    const auto deadline = std::chrono::steady_clock::now() + GrabTime;
    for (;;) {
        // Each grab let go in the same go as it is made, before its answer is read.
        const auto keyboard =
            xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        const auto pointer = xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                              XCB_NONE, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        const auto keyboardReply = Own(xcb_grab_keyboard_reply(connection_, keyboard, nullptr));
        const auto pointerReply = Own(xcb_grab_pointer_reply(connection_, pointer, nullptr));
        if (!keyboardReply || !pointerReply) return "the X11 connection to display '" + shown + "' broke";
        const bool keyboardHeld = keyboardReply->status != XCB_GRAB_STATUS_SUCCESS;
        if (!keyboardHeld && pointerReply->status == XCB_GRAB_STATUS_SUCCESS) return {};
        if (std::chrono::steady_clock::now() >= deadline)
            return std::string("another program holds the ") + (keyboardHeld ? "keyboard" : "pointer") + " of display '" + shown +
                   "' (grabbed), so the overlay cannot take it";
        std::this_thread::sleep_for(AskAgain);
    }
}

bool TOverlayWindow::ComesOver(xcb_window_t window)
{
    const auto geometry = Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    const auto root = Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    const auto where = Own(xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!geometry || !root || !where) return false;
    // Its box with the border, whose inside corner the translation gave.
    const int border = geometry->border_width;
    const TArea box{where->dst_x - border, where->dst_y - border, geometry->width + 2 * border, geometry->height + 2 * border};
    const std::vector<TArea> pieces = Covering::ShapeOf(connection_, window, box, geometry->border_width);
    if (!CoversAMonitor(pieces, MonitorsOf(connection_, root_), {0, 0, root->width, root->height})) return false;
    // Above this one among the root's children, or none of them (the
    // compositing overlay, over them all).
    const auto tree = Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
    const xcb_window_t* shown = std::find(children, end, window);
    return shown == end || shown > std::find(children, end, window_);
}

void TOverlayWindow::Restack()
{
    if (!Covering::WindowsOver(connection_, atoms_, root_, window_).empty()) {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    const auto focus = Own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    if (focus && focus->focus != window_) xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

void TOverlayWindow::Handle(const xcb_generic_event_t& event)
{
    switch (event.response_type & XCB_EVENT_RESPONSE_TYPE_MASK) {
    case XCB_KEY_PRESS:
    case XCB_BUTTON_PRESS:
        ending_.Pressed();
        break;
    case XCB_MOTION_NOTIFY: {
        const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        ending_.PointerMoved(motion.root_x, motion.root_y);
        break;
    }
    case XCB_FOCUS_OUT: {
        // The keyboard grabbed by another client (a screen locker, a
        // screensaver framework): it gives way. The focus given to
        // another window (by a window manager, to a window that came):
        // taken back.
        const auto& focus = reinterpret_cast<const xcb_focus_out_event_t&>(event);
        if (focus.event != window_) break;
        if (focus.mode == XCB_NOTIFY_MODE_GRAB) ended_ = true;
        else if (focus.mode == XCB_NOTIFY_MODE_NORMAL) pace_.Want();
        break;
    }
    case XCB_LEAVE_NOTIFY: {
        // The pointer grabbed by another client.
        const auto& leave = reinterpret_cast<const xcb_leave_notify_event_t&>(event);
        if (leave.event == window_ && leave.mode == XCB_NOTIFY_MODE_GRAB) ended_ = true;
        break;
    }
    case XCB_VISIBILITY_NOTIFY:
        if (reinterpret_cast<const xcb_visibility_notify_event_t&>(event).state != XCB_VISIBILITY_UNOBSCURED) pace_.Want();
        break;
    // The root's children as its substructure tells of them; the same
    // events of the window itself and of the root, which the frames watch,
    // say nothing more.
    case XCB_MAP_NOTIFY: {
        if (!OfAChild<xcb_map_notify_event_t>(event, root_)) break;
        const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        // Another overlay's, of a start that lost the claim to this one,
        // ends by itself.
        if (map.window != window_ && map.override_redirect != 0 && ComesOver(map.window) && !claim_->Marked(map.window))
            ended_ = true;
        pace_.Want();
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        if (OfAChild<xcb_configure_notify_event_t>(event, root_)) pace_.Want();
        break;
    case XCB_CIRCULATE_NOTIFY:
        if (OfAChild<xcb_circulate_notify_event_t>(event, root_)) pace_.Want();
        break;
    default:
        if (claim_ && claim_->TakenAway(event)) ended_ = true;
        break;
    }
}

bool TOverlayWindow::Ended()
{
    if (!ended_ && pace_.Due(TRestackPace::TClock::now())) Restack();
    return ended_ || ending_.Ended();
}

TOverlayWindow::~TOverlayWindow()
{
    claim_.reset();
    if (xcb_connection_has_error(connection_) == 0 && window_ != XCB_NONE) {
        // The focus back where it was, unless another took it meanwhile.
        const auto focus = Own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        if (focus && focus->focus == window_ && focusBefore_ != XCB_NONE)
            xcb_set_input_focus(connection_, revertBefore_, focusBefore_, XCB_CURRENT_TIME);
        xcb_destroy_window(connection_, window_);
        if (cursor_ != XCB_NONE) xcb_free_cursor(connection_, cursor_);
        // Waited for: the server may drop what it has not yet read of a
        // connection that closes with events still unread at this end, and
        // the focus stayed nowhere.
        xcb_aux_sync(connection_);
    }
    xcb_disconnect(connection_);
}

void TOverlayWindow::FitRoot() { OwnWindow::FitRoot(connection_, window_, root_); }
