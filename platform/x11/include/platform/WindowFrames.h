#pragma once

#include "platform/Bitmap.h"
#include "platform/Enlarge.h"
#include "platform/NativePixels.h"
#include "platform/Opening.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The toolkit's connection, handed over opaque by the layer's window part.
struct xcb_connection_t;

class TSharedMemory;

// Which ways frames may take to the server: memory shared with it
// (MIT-SHM), or, where that cannot be had (a server without the extension,
// or on another machine), the connection itself.
enum class TFrameTransports { SharedMemoryOnly, SharedMemoryOrConnection };

// Whether the window's own structure and exposure events come to this
// connection, for a caller that follows the window itself.
enum class TWindowEvents { Ignored, Watched };

// Whether the frames keep the last one put, to put it again or copy it out,
// or leave that to a caller that keeps what it shows itself, so that no
// frame is kept twice.
enum class TLastFrame { Kept, CallersOwn };


// Puts frames into one X window, on a connection of its own or on the one
// that made the window, the one way frames reach an X server. A frame is converted once to the window's
// pixels (any true-colour visual of 15 bits or more), then enlarged into
// bands of at most a mebibyte, each straight into a segment shared with the
// server while the server may still be reading the others. A segment is
// written again only once the server has answered a request sent after its
// band: the server does requests in order, so by then it has taken the
// band. That answer comes whatever became of the window, so no wait here
// outlasts a window that has gone. Errors (the window gone) are dropped; a
// connection that breaks makes every put refuse.
//
// A frame that follows the last one sent by less than a millisecond is held
// back for the next, so that the server is woken once for the two: it waits
// no longer than that next frame, a Settle or a Flush.
class TWindowFrames {
public:
    // Opens a connection to the display named (empty: the one DISPLAY
    // names) for the window with this id (the root window for 0), with this
    // many segments, so bands, on their way at once. When the
    // window is another connection's new one, that connection's requests are
    // waited for first. Refuses a window of another visual than true colour
    // of 15 bits or more, and, for SharedMemoryOnly, a server that cannot
    // share memory with this process.
    static TOpening<TWindowFrames> Open(const std::string& displayName, unsigned long window, TFrameTransports transports,
                                        TWindowEvents events, std::size_t inFlight, xcb_connection_t* maker = nullptr,
                                        TLastFrame lastFrame = TLastFrame::Kept);
    // The same on a connection the caller holds to the display shown (its
    // name in messages), such as the one that made the window: it outlives
    // the frames, which leave it open, and the events watched stay the
    // caller's to read. The events watched add to those the connection
    // takes of the window already.
    static TOpening<TWindowFrames> OpenOn(xcb_connection_t* connection, const std::string& shown, unsigned long window,
                                          TFrameTransports transports, TWindowEvents events, std::size_t inFlight,
                                          TLastFrame lastFrame = TLastFrame::Kept);
    ~TWindowFrames();
    TWindowFrames(const TWindowFrames&) = delete;
    TWindowFrames& operator=(const TWindowFrames&) = delete;

    // The connection, for a caller that follows the window's events on it.
    xcb_connection_t* Connection() const { return connection_; }
    unsigned long Window() const { return window_; }
    unsigned long Root() const { return root_; }
    // The window's size when it was opened.
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Broken() const;

    // Keeps the frame (width x height pixels 0x..RRGGBB, in rows of width)
    // as the one shown, unless that is the caller's, and puts the part of it that falls in `shown`
    // (window pixels) into the window as placed, without waiting for the
    // server to take it. False, putting nothing, when it cannot go: a size
    // or scale below 1, an enlarged frame over 32767 pixels a side, or a
    // broken connection.
    bool Put(const TPixel* pixels, int width, int height, TFramePlacement placement, TArea shown);
    // Puts the frame kept again, as placed here; or as it was last placed.
    // With none kept, puts nothing, and is false only for a broken connection.
    bool PutAgain(TFramePlacement placement, TArea shown);
    bool PutAgain();
    // Fills each area of the window with one colour (0x..RRGGBB); frames
    // carry their own colours, so the fill colour stays for the next fill.
    void Fill(const std::vector<TArea>& areas, TPixel colour);
    // Waits until the server has taken everything sent.
    void Settle();
    // True while a frame is held back; Flush sends it.
    bool Holding() const { return holding_; }
    void Flush();
    // Copies the frame kept, at its own size, into rows of its width; false,
    // copying nothing, when none was put.
    bool CopyLast(TPixel* to) const;

private:
    struct Segment {
        std::unique_ptr<TSharedMemory> memory;
        std::uint32_t id = 0;
        // The request sent after this segment's last band, until its answer is in.
        bool fenced = false;
        unsigned int fence = 0;
    };

    // Ends a connection the frames opened themselves.
    struct TDisconnect {
        void operator()(xcb_connection_t* connection) const;
    };

    TWindowFrames(xcb_connection_t* connection, unsigned long window, TWindowEvents events, TLastFrame lastFrame);
    // Looks the window up and readies the frames for it.
    static TOpening<TWindowFrames> Prepare(std::unique_ptr<TWindowFrames> frames, const std::string& shown,
                                           TFrameTransports transports, std::size_t inFlight);
    // Maps and attaches this many segments; false, keeping none, when the server refuses them.
    bool ShareMemory(std::size_t count);
    // Waits until the server is done with the segment.
    void Settle(Segment& segment);
    // The part of the frame that falls in shown, as placed, in window pixels.
    TArea AreaPut(TFramePlacement placement, TArea shown) const;
    // True when that area is the whole frame as it came, which then goes
    // whole into one segment: the frame kept is then that segment.
    bool WholeAsItCame(TFramePlacement placement, TArea area) const;
    // Whether a frame was put, and it, in the window's pixels.
    bool HasFrame() const { return keptIn_ != nullptr || !frame_.empty(); }
    const std::uint32_t* KeptNative() const;
    // Puts the part of the frame in these native pixels that falls in shown.
    bool PutFrom(const std::uint32_t* native, TFramePlacement placement, TArea shown);
    // Puts one band; returns the segment written, if any.
    const std::uint32_t* PutBand(const std::uint32_t* native, TFramePlacement placement, TArea band, std::size_t bytesPerLine);
    // Sends what was put, or holds it back for the next frame.
    void SendOrHold();
    void Send(std::chrono::steady_clock::time_point now);

    // The connection opened for the frames alone, if they opened it.
    std::unique_ptr<xcb_connection_t, TDisconnect> owned_;
    xcb_connection_t* connection_;
    unsigned long window_;
    TWindowEvents events_;
    TLastFrame lastFrame_;
    unsigned long root_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t gc_ = 0;
    TPixel fillColour_ = 0;
    TPixelLayout layout_{};
    std::size_t largestBand_ = 0;
    std::vector<Segment> segments_;
    std::size_t next_ = 0;
    // Bands that go through the connection are enlarged here.
    std::vector<std::uint8_t> band_;
    // The frame kept, as it came and, for any layout but the frames' own,
    // in the window's pixels; and where it was last put. A frame that went
    // whole into a segment, as it came, is kept there instead of copied
    // here (keptIn_), until that segment is to be written again.
    std::vector<TPixel> frame_;
    std::vector<std::uint32_t> native_;
    const std::uint32_t* keptIn_ = nullptr;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    TFramePlacement placement_{1, 0, 0};
    TArea shown_{0, 0, 0, 0};
    bool holding_ = false;
    std::chrono::steady_clock::time_point lastSent_{};
};
