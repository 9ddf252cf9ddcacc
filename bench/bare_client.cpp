// The limit for the smooth viewer's window: the least a client can do to show
// its frame. It opens a 200 x 200 window titled "bare frames" and puts one
// smooth frame into it again and again, as fast as it can, through memory
// shared with the server (MIT-SHM), until it is killed: with one round trip
// a frame, or with up to N puts on their way, each told done by the server's
// completion event. With --fresh, each put is of a new frame, as any program
// that animates must make: the frame is copied into one of N segments, each
// written again only once the server is done with it (the field is not
// rendered again, so the render's time is left out).
// Usage: bare_client [--in-flight N [--fresh]]
#include "field.h"
#include "platform/Bitmap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace orlume;

namespace {

struct Segment {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    bool onItsWay = false;
};

// Maps a segment of the window's format, attached to the server read-only.
// The image keeps the segment's address: it stays where it is.
void MapSegment(Display* display, int screen, Segment& segment)
{
    segment.image = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                                    ZPixmap, nullptr, &segment.info, FieldSize, FieldSize);
    segment.info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(segment.image->bytes_per_line) * segment.image->height, IPC_CREAT | 0600);
    segment.info.shmaddr = segment.image->data = static_cast<char*>(shmat(segment.info.shmid, nullptr, 0));
    shmctl(segment.info.shmid, IPC_RMID, nullptr);
    segment.info.readOnly = True;
    XShmAttach(display, &segment.info);
}

void CopyFrame(const TBitmap& frame, XImage* image)
{
    for (int y = 0; y < FieldSize; ++y)
        std::memcpy(image->data + y * image->bytes_per_line, frame.ScanLine(y), FieldSize * sizeof(TPixel));
}

} // namespace

int main(int argc, char** argv)
{
    const int inFlight = argc >= 3 && std::strcmp(argv[1], "--in-flight") == 0 ? std::max(1, std::atoi(argv[2])) : 1;
    const bool fresh = argc == 4 && std::strcmp(argv[3], "--fresh") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || XShmQueryExtension(display) == False) {
        std::fprintf(stderr, "bare_client: no display with MIT-SHM\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, FieldSize, FieldSize, 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "bare frames");
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    std::vector<Segment> segments(fresh ? inFlight : 1);
    for (Segment& segment : segments) MapSegment(display, screen, segment);

    SeedBlobs();
    TBitmap frame(FieldSize, FieldSize);
    RenderFrame(frame);
    for (Segment& segment : segments) CopyFrame(frame, segment.image);
    if (inFlight == 1) {
        for (;;) {
            XShmPutImage(display, window, gc, segments[0].image, 0, 0, 0, 0, FieldSize, FieldSize, False);
            XSync(display, False);
        }
    }
    // Completions come in the order of the puts: the oldest segment on its way is done first.
    const int completion = XShmGetEventBase(display) + ShmCompletion;
    std::size_t oldest = 0;
    for (std::size_t next = 0, onTheirWay = 0;; next = (next + 1) % segments.size()) {
        Segment& segment = segments[next];
        while (onTheirWay >= static_cast<std::size_t>(inFlight) || (fresh && segment.onItsWay)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != completion) continue;
            --onTheirWay;
            segments[oldest].onItsWay = false;
            oldest = (oldest + 1) % segments.size();
        }
        if (fresh) CopyFrame(frame, segment.image);
        XShmPutImage(display, window, gc, segment.image, 0, 0, 0, 0, FieldSize, FieldSize, True);
        segment.onItsWay = fresh;
        ++onTheirWay;
        XFlush(display);
    }
}
