#include "WindowManagerName.h"

std::string WindowManagerName(const TWmAtoms& atoms, xcb_window_t root)
{
    xcb_ewmh_connection_t* ewmh = atoms.Ewmh();
    xcb_window_t named = XCB_NONE;
    if (xcb_ewmh_get_supporting_wm_check_reply(ewmh, xcb_ewmh_get_supporting_wm_check(ewmh, root), &named, nullptr) == 0 ||
        named == XCB_NONE)
        return {};
    // A window left by a window manager that ended names no longer itself.
    // Both asked before either answer is read.
    const xcb_get_property_cookie_t check = xcb_ewmh_get_supporting_wm_check(ewmh, named);
    const xcb_get_property_cookie_t name = xcb_ewmh_get_wm_name(ewmh, named);
    xcb_window_t itself = XCB_NONE;
    const bool namesItself = xcb_ewmh_get_supporting_wm_check_reply(ewmh, check, &itself, nullptr) != 0 && itself == named;
    xcb_ewmh_get_utf8_strings_reply_t text;
    if (xcb_ewmh_get_wm_name_reply(ewmh, name, &text, nullptr) == 0) return {};
    std::string said = namesItself ? std::string(text.strings, text.strings_len) : std::string();
    xcb_ewmh_get_utf8_strings_reply_wipe(&text);
    return said;
}
