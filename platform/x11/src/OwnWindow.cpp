/*
 * Holds the steps that the program's own windows have in common: opening a connection, setting the
 * name properties and following the root window's size. Connect hands its caller either a usable
 * connection and screen or an error with nothing left to close. Name only queues its property
 * changes, while FitRoot flushes its own.
 */
#include "OwnWindow.h"

#include "DisplayName.h"
#include "XcbAtom.h"
#include "XcbReply.h"

#include <cstdint>

namespace {

constexpr char Title[] = "Metaballs";

} // namespace

TScreenConnection OwnWindow::Connect(const std::string& displayName)
{
    const std::string shown = DisplayToOpen(displayName);
    if (shown.empty()) return {nullptr, nullptr, 0, "no display to open: DISPLAY is not set"};
    TScreenConnection opened = ConnectToScreen(shown);
    // A null screen is the mark of failure; the connection is closed here and the error text stays
    // in the result.
    if (opened.Screen == nullptr) {
        xcb_disconnect(opened.Connection);
        opened.Connection = nullptr;
    }
    return opened;
}

void OwnWindow::Name(xcb_connection_t* connection, xcb_window_t window, const std::string& programName)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof Title - 1, Title);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"),
                        8, sizeof Title - 1, Title);
    // Instance and class, each ended by a zero byte.
    const std::string windowClass = programName + '\0' + programName + '\0';
    // The size counts both zero bytes: a name of 5 letters gives 12 bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(windowClass.size()), windowClass.data());
}

void OwnWindow::FitRoot(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root)
{
    // The server is asked because the size in the connection's setup data stays as it was at
    // connect time.
    const auto geometry = Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
    if (!geometry) return;
    const std::uint32_t size[] = {geometry->width, geometry->height};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection);
}
