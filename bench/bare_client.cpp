// The limit for the smooth viewer's window: the least a client can do to show
// its frame. It opens a 200 x 200 window titled "bare frames" and puts one
// smooth frame into it again and again, as fast as it can, through memory
// shared with the server (MIT-SHM), until it is killed: with one round trip
// a frame, or with up to N puts on their way, each told done by the server's
// completion event. Usage: bare_client [--in-flight N]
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

using namespace orlume;

int main(int argc, char** argv)
{
    const int inFlight = argc == 3 && std::strcmp(argv[1], "--in-flight") == 0 ? std::max(1, std::atoi(argv[2])) : 1;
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

    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                                    ZPixmap, nullptr, &segment, FieldSize, FieldSize);
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    shmctl(segment.shmid, IPC_RMID, nullptr);
    segment.readOnly = True;
    XShmAttach(display, &segment);

    SeedBlobs();
    TBitmap frame(FieldSize, FieldSize);
    RenderFrame(frame);
    for (int y = 0; y < FieldSize; ++y)
        std::memcpy(image->data + y * image->bytes_per_line, frame.ScanLine(y), FieldSize * sizeof(TPixel));
    if (inFlight == 1) {
        for (;;) {
            XShmPutImage(display, window, gc, image, 0, 0, 0, 0, FieldSize, FieldSize, False);
            XSync(display, False);
        }
    }
    const int completion = XShmGetEventBase(display) + ShmCompletion;
    for (int onTheirWay = 0;;) {
        XShmPutImage(display, window, gc, image, 0, 0, 0, 0, FieldSize, FieldSize, True);
        ++onTheirWay;
        XFlush(display);
        while (onTheirWay >= inFlight) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == completion) --onTheirWay;
        }
    }
}
