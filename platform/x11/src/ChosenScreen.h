#pragma once

#include <xcb/xcb.h>

#include <string>

// The screen a display name chose, by the number xcb_connect gave for it
// (":0.1" the second); none when the server has no such screen.
inline const xcb_screen_t* ChosenScreen(xcb_connection_t* connection, int number)
{
    auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skipped = 0; skipped < number && screen.rem > 0; ++skipped) xcb_screen_next(&screen);
    return number >= 0 && screen.rem > 0 ? screen.data : nullptr;
}

// Why a connection to the display shown could not be opened, for a
// connection in error: a screen it does not have, or the display itself.
inline std::string WhyNotOpened(xcb_connection_t* connection, const std::string& shown, int screenNumber)
{
    if (xcb_connection_has_error(connection) == XCB_CONN_CLOSED_INVALID_SCREEN)
        return "display '" + shown + "' has no screen " + std::to_string(screenNumber);
    return "cannot open display '" + shown + "'";
}
