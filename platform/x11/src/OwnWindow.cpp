/*
 * Opens the connection that a window of the saver's own lives on, then names that window and sizes
 * it through plain requests whose errors are not checked here.
 */
#include "OwnWindow.h"

#include "platform/Messages.h"

#include "DisplayName.h"
#include "XcbReply.h"

#include <xcb/xcb_icccm.h>

#include <cstdint>

namespace {

constexpr char Title[] = "Metaballs";

} // namespace

TScreenConnection OwnWindow::Connect(const std::string& displayName)
{
    const std::string shown = DisplayToOpen(displayName);
    if (shown.empty()) return {nullptr, nullptr, 0, "no display to open: DISPLAY is not set"};
    TScreenConnection opened = ConnectToScreen(shown);
    if (opened.Screen == nullptr) {
        // A connection that failed must still be disconnected to free it; the error text stays in
        // the result.
        xcb_disconnect(opened.Connection);
        opened.Connection = nullptr;
    }
    return opened;
}

void OwnWindow::Name(const TWmAtoms& atoms, xcb_window_t window)
{
    xcb_ewmh_connection_t* ewmh = atoms.Ewmh();
    // The length leaves out the closing zero byte: 9 of the array's 10. Nothing here flushes, so
    // that is left to the caller.
    xcb_icccm_set_wm_name(ewmh->connection, window, XCB_ATOM_STRING, 8, sizeof Title - 1, Title);
    xcb_ewmh_set_wm_name(ewmh, window, sizeof Title - 1, Title);
    // Instance and class, each ended by a zero byte.
    const std::string windowClass = ProgramName() + '\0' + ProgramName() + '\0';
    xcb_icccm_set_wm_class(ewmh->connection, window, static_cast<std::uint32_t>(windowClass.size()), windowClass.data());
}

void OwnWindow::FitRoot(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root)
{
    const auto geometry = Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
    // Without a reply the window keeps its size.
    if (!geometry) return;
    const std::uint32_t size[] = {geometry->width, geometry->height};
    // Values go in the order of the mask's bits, width before height.
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection);
}
