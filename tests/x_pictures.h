#pragma once

// What windows show, read back from the X server: pixels, and the
// drawings the server reports.
#include <chrono>
#include <cstdint>
#include <vector>

// The X connection, kept opaque so that Xlib's macros stay out of the tests.
struct _XDisplay;

// What a window shows, one 0xRRGGBB value per pixel.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const
    {
        return x < width && y < height ? pixels[static_cast<std::size_t>(y) * width + x] : 0xDEADBEEF;
    }
    bool operator==(const Shot&) const = default;
};



// Reads a rectangle of a window's contents as 0xRRGGBB, whatever the
// window's depth (each channel's top bits widened to 8 by repeating them);
// an empty shot when the window cannot be read.
Shot Grab(_XDisplay* display, unsigned long window, int x, int y, int width, int height);
// Reads a rectangle of a window's contents as the server keeps its pixels.
Shot GrabNative(_XDisplay* display, unsigned long window, int x, int y, int width, int height);

// Adds up, over the given time, the area of every drawing into a window, in
// pixels, as the X server reports them; -1 without its damage extension.
long long DrawnArea(_XDisplay* display, unsigned long window, std::chrono::milliseconds over);

// Counts, over the given time, the drawings into a window that cover this
// rectangle, as the X server reports them; -1 without its damage extension.
int CountDrawings(_XDisplay* display, unsigned long window, int x, int y, int width, int height,
                  std::chrono::milliseconds over);
