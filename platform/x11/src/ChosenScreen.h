#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_aux.h>

#include <string>

// A connection to a display and the screen its name chose (":0.1" the
// second). The connection is the caller's to end, whether or not the
// screen could be had.
struct TScreenConnection {
    xcb_connection_t* Connection;
    // None when the display or its screen cannot be had: Error says why.
    const xcb_screen_t* Screen;
    int Number;
    std::string Error;
};

// Connects to the display shown (a name, never empty).
inline TScreenConnection ConnectToScreen(const std::string& shown)
{
    int number = 0;
    xcb_connection_t* connection = xcb_connect(shown.c_str(), &number);
    switch (xcb_connection_has_error(connection)) {
    case 0:
        break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return {connection, nullptr, number, "display '" + shown + "' has no screen " + std::to_string(number)};
    default:
        return {connection, nullptr, number, "cannot open display '" + shown + "'"};
    }
    const xcb_screen_t* screen = xcb_aux_get_screen(connection, number);
    if (screen == nullptr) return {connection, nullptr, number, "display '" + shown + "' has no screen " + std::to_string(number)};
    return {connection, screen, number, {}};
}
