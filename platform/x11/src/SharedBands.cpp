#include "SharedBands.h"

#include "platform/SharedMemory.h"

namespace {

// Set when the server refuses to attach a segment, as one on another machine does.
bool attachRefused = false;

int NoteRefusal(Display*, XErrorEvent*)
{
    attachRefused = true;
    return 0;
}

} // namespace

TSharedBands::TSharedBands(Display* display, std::size_t bytes) : display_(display)
{
    if (XShmQueryExtension(display) == False) return;
    completionType_ = XShmGetEventBase(display) + ShmCompletion;
    for (Segment& segment : segments_) {
        segment.memory = TSharedMemory::Map(bytes);
        if (!segment.memory) {
            Release();
            return;
        }
        segment.info.shmid = segment.memory->Id();
        segment.info.shmaddr = reinterpret_cast<char*>(segment.memory->Address());
        segment.info.readOnly = True;
    }
    // Both attached in one round trip: a server that refuses one refuses both.
    XSync(display_, False);
    attachRefused = false;
    const auto before = XSetErrorHandler(NoteRefusal);
    for (Segment& segment : segments_) XShmAttach(display_, &segment.info);
    XSync(display_, False);
    XSetErrorHandler(before);
    for (Segment& segment : segments_) segment.attached = !attachRefused;
    // Nothing stays mapped that will not be used.
    if (attachRefused) Release();
    available_ = !attachRefused;
}

TSharedBands::~TSharedBands() { Release(); }

void TSharedBands::Release()
{
    for (Segment& segment : segments_) {
        if (segment.attached) XShmDetach(display_, &segment.info);
        segment = Segment{};
    }
}

bool TSharedBands::WaitUntilFree(Segment& segment)
{
    while (segment.busy) {
        XEvent event;
        // Only completions are taken here, and the window's end: a put into a
        // window that has gone fails, and its completion never comes. Every
        // other event stays queued for the caller, the end too.
        XIfEvent(
            display_, &event,
            [](Display*, XEvent* e, XPointer self) {
                const auto& bands = *reinterpret_cast<TSharedBands*>(self);
                const bool end = e->type == DestroyNotify && e->xdestroywindow.window == bands.window_;
                return bands.completionType_ == e->type || end ? True : False;
            },
            reinterpret_cast<XPointer>(this));
        if (event.type == DestroyNotify) {
            XPutBackEvent(display_, &event);
            return false;
        }
        Completed(event);
    }
    return true;
}

std::uint8_t* TSharedBands::Next()
{
    Segment& segment = segments_[next_];
    if (!WaitUntilFree(segment)) return nullptr;
    return reinterpret_cast<std::uint8_t*>(segment.info.shmaddr);
}

void TSharedBands::Put(Window window, GC gc, XImage& image, int x, int y)
{
    Segment& segment = segments_[next_];
    window_ = window;
    image.obdata = reinterpret_cast<char*>(&segment.info);
    XShmPutImage(display_, window, gc, &image, 0, 0, x, y, static_cast<unsigned>(image.width),
                 static_cast<unsigned>(image.height), True);
    segment.busy = true;
    next_ = 1 - next_;
}

bool TSharedBands::Completed(const XEvent& event)
{
    if (!available_ || event.type != completionType_) return false;
    const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
    for (Segment& segment : segments_)
        if (segment.info.shmseg == completion.shmseg) segment.busy = false;
    return true;
}
