// The limit for the smooth viewer's window: the least a client can do to show
// its frame. It opens a 200 x 200 window titled "bare frames" and puts one
// smooth frame into it again and again, as fast as it can, through memory
// shared with the server (MIT-SHM), with one round trip a frame, until it is
// killed. Usage: bare_client
#include "field.h"
#include "platform/Bitmap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstring>

using namespace orlume;

int main()
{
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
    for (;;) {
        XShmPutImage(display, window, gc, image, 0, 0, 0, 0, FieldSize, FieldSize, False);
        XSync(display, False);
    }
}
