/*
 * Reads a window's pixels through Xlib and measures drawing into it through the damage extension.
 * Both grabs share one reader, which either reduces each pixel to 0xRRGGBB by the image's channel
 * masks or keeps the server's value. Both measurements share one polling loop that hands each
 * reported rectangle to a callback, which adds up areas or counts matches. The calls block, and
 * the loop takes events from the caller's own connection.
 */
#include "x_pictures.h"

#include "child_process.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <functional>

namespace {

// A channel of a native pixel, widened or narrowed to 8 bits.
std::uint32_t EightBits(unsigned long pixel, unsigned long mask)
{
    // An empty mask has no set bit for the loop below to stop at.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    int width = 0;
    while (((mask >> (shift + width)) & 1) != 0) ++width;
    const auto value = static_cast<std::uint32_t>((pixel & mask) >> shift);
    if (width >= 8) return value >> (width - 8);
    // Repeats the channel's bits from the top down until 8 are filled, so that full intensity
    // becomes 255. With 5 bits, 22 gives 22 << 3 = 176, then 22 >> 2 = 5, together 181.
    std::uint32_t widened = 0;
    for (int filled = 0; filled < 8; filled += width) widened |= 8 - filled >= width ? value << (8 - filled - width) : value >> (filled + width - 8);
    return widened & 0xFF;
}

Shot Read(_XDisplay* display, unsigned long window, int x, int y, int width, int height, bool native)
{
    Shot shot{width, height, {}};
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    // The width of 0 tells callers that the read failed.
    if (image == nullptr) return Shot{};
    shot.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long p = XGetPixel(image, column, row);
            shot.pixels.push_back(native ? static_cast<std::uint32_t>(p)
                                         : EightBits(p, image->red_mask) << 16 | EightBits(p, image->green_mask) << 8 |
                                               EightBits(p, image->blue_mask));
        }
    XDestroyImage(image);
    return shot;
}

} // namespace

Shot Grab(_XDisplay* display, unsigned long window, int x, int y, int width, int height)
{
    return Read(display, window, x, y, width, height, false);
}

Shot GrabNative(_XDisplay* display, unsigned long window, int x, int y, int width, int height)
{
    return Read(display, window, x, y, width, height, true);
}

namespace {

// Calls back with every rectangle drawn into a window over the given time,
// as the server's damage extension reports it; false without the extension.
bool WatchDrawings(_XDisplay* display, unsigned long window, std::chrono::milliseconds over,
                   const std::function<void(const XRectangle&)>& drawn)
{
    int eventBase = 0;
    int errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) return false;
    // Raw rectangles report each drawing, even over an area already damaged, so nothing has to be
    // subtracted between events.
    const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    // The server has handled the request before the clock starts.
    XSync(display, False);
    const auto deadline = std::chrono::steady_clock::now() + over;
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            // Events of other kinds are taken off the queue too, and dropped.
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) drawn(reinterpret_cast<const XDamageNotifyEvent&>(event).area);
        }
        Pause(std::chrono::milliseconds(5));
    }
    XDamageDestroy(display, damage);
    XSync(display, False);
    return true;
}

} // namespace

long long DrawnArea(_XDisplay* display, unsigned long window, std::chrono::milliseconds over)
{
    long long area = 0;
    const bool watched = WatchDrawings(display, window, over, [&](const XRectangle& drawn) {
        // Overlaps count again: a 64 x 64 area drawn twice adds 8192.
        area += static_cast<long long>(drawn.width) * drawn.height;
    });
    return watched ? area : -1;
}

int CountDrawings(_XDisplay* display, unsigned long window, int x, int y, int width, int height,
                  std::chrono::milliseconds over)
{
    int count = 0;
    const bool watched = WatchDrawings(display, window, over, [&](const XRectangle& area) {
        // A large image reaches the server in strips: the first one marks a drawing.
        if (area.x == x && area.y == y && area.width == width && area.height <= height) ++count;
    });
    return watched ? count : -1;
}
