#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class TSharedMemory;

// Two segments of memory shared with an X server on the same machine
// (MIT-SHM), each large enough for a band of a frame, used in turn: a band
// is enlarged straight into one while the server may still be reading the
// other, and a segment is written again only once the server's completion
// event says that it is done with it. Where that cannot be had (a server
// without the extension, or on another machine), Available() is false and
// the caller puts its bands through the connection instead.
class TSharedBands {
public:
    TSharedBands(Display* display, std::size_t bytes);
    ~TSharedBands();
    TSharedBands(const TSharedBands&) = delete;
    TSharedBands& operator=(const TSharedBands&) = delete;

    bool Available() const { return available_; }
    // The next segment to fill, waiting first until the server is done with
    // it; or nullptr, at once, when the window of the last put has been
    // destroyed, so that no completion of a put into it can come. The
    // window's DestroyNotify stays queued for the caller.
    std::uint8_t* Next();
    // Puts the band just filled into the window: the image says its size and
    // layout; its data is the segment Next gave.
    void Put(Window window, GC gc, XImage& image, int x, int y);
    // Takes note of an event; true when it said a segment is free again.
    bool Completed(const XEvent& event);

private:
    struct Segment {
        std::unique_ptr<TSharedMemory> memory;
        XShmSegmentInfo info{};
        bool attached = false;
        bool busy = false;
    };
    // False when the window went first.
    bool WaitUntilFree(Segment& segment);
    // Detaches and unmaps every segment mapped.
    void Release();

    Display* display_;
    Segment segments_[2];
    int next_ = 0;
    Window window_ = 0;
    int completionType_ = 0;
    bool available_ = false;
};
