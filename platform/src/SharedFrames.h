#pragma once

#include "platform/NativePixels.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSharedMemory;

// Puts frames straight into one X window through memory shared with the
// server (MIT-SHM), on a connection of its own to the display: the window is
// the toolkit's, but waiting for the server's answers on the toolkit's
// connection would wake the toolkit's event thread for each of them. Each
// frame is enlarged into one of two segments while the server may still be
// reading the other; a segment is written again only once the server has
// answered a request sent after its frame (the server does requests in
// order, so by then it has taken the frame). That answer is waited for a
// frame later, so drawing the next frame and the server's copy of this one
// overlap. Errors (the window gone) are dropped; a connection that breaks
// makes Put refuse.
//
// Only for a server on this machine with the extension, and a window of a
// true-colour visual that frames convert to (15 to 32 bits of depth, in 16-
// or 32-bit pixels, in this processor's byte order); frames of 24 bits in
// 32-bit pixels, as frames hold theirs, go unconverted. Open refuses
// anything else, and the caller draws another way.
class TSharedFrames {
public:
    // Returns the frames for this window, which the toolkit's connection
    // made, on a connection of their own to the display named (or else the
    // one DISPLAY names); or nothing when it cannot take them so.
    static std::unique_ptr<TSharedFrames> Open(xcb_connection_t* toolkit, xcb_window_t window, const std::string& displayName);
    ~TSharedFrames();
    TSharedFrames(const TSharedFrames&) = delete;
    TSharedFrames& operator=(const TSharedFrames&) = delete;

    // Puts a frame (width x height pixels 0x..RRGGBB, in rows of width)
    // enlarged by scale into the window's top-left corner, and returns
    // without waiting for the server to take it. Returns false, putting
    // nothing, when the frame cannot go so: a size or scale below 1, an
    // enlarged frame over 32767 pixels a side, or no memory to share.
    bool Put(const std::uint32_t* pixels, int width, int height, int scale);
    // Puts the last frame again, as it was put, when the window lost it;
    // false when the connection has broken, so that nothing reaches the window.
    bool PutAgain();
    // Copies the last frame put, at its own size, into rows of its width;
    // false, copying nothing, when none was put.
    bool CopyLast(std::uint32_t* to) const;

private:
    struct Segment {
        std::unique_ptr<TSharedMemory> memory;
        xcb_shm_seg_t id = 0;
        // The request sent after this segment's last frame, until its answer is in.
        bool fenced = false;
        xcb_get_input_focus_cookie_t fence{};
    };

    using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

    TSharedFrames(Connection connection, xcb_window_t window, xcb_gcontext_t gc, TPixelLayout layout);
    // Waits until the server is done with the segment.
    void Settle(Segment& segment);
    // Gives the segment room for this many bytes; false when the memory cannot be had.
    bool Reserve(Segment& segment, std::size_t bytes);
    void Release(Segment& segment);
    void PutSegment(Segment& segment);

    Connection connection_;
    xcb_window_t window_;
    xcb_gcontext_t gc_;
    Segment segments_[2];
    int next_ = 0;
    // The last frame put: in which segment, its enlarged size, and its scale.
    int last_ = -1;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    int lastScale_ = 1;
    // How the window stores its pixels; for any layout but the frames' own,
    // each frame converted to it, and the last frame as it came.
    TPixelLayout layout_;
    std::vector<std::uint32_t> native_;
    std::vector<std::uint32_t> lastFrame_;
};
