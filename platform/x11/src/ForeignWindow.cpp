#include "platform/ForeignWindow.h"

#include "platform/EndingSignals.h"
#include "platform/Enlarge.h"
#include "FrameRateMeter.h"
#include "platform/NativePixels.h"
#include "OverlayText.h"
#include "SharedBands.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// The frame rate's distance from the window's edges, and the characters its
// black box holds, so that a shorter figure covers the whole of a longer one.
constexpr int FrameRateMargin = 4;
constexpr int FrameRateCharacters = 14;

// The size of the frame rate's cells: two pixels at the least, and more in a
// large window, so that it reads like a font of 14 to 28 pixels.
int FrameRateScale(int windowHeight) { return std::clamp(windowHeight / 240, 2, 4); }

// A screensaver holds nothing that needs saving, and the X server frees
// what its connection held, so an ending signal ends the program at once,
// from the handler. That meets the framework's request whatever the program
// is doing when it comes: pausing, drawing a long frame, or waiting on a
// server that is slow, grabbed or stopped.
void EndAtOnce(int) { _exit(0); }

// The program's name and the display it draws on, for the one message that
// comes from Xlib's callback.
std::string programName = "screensaver";
std::string shownDisplay;

// A frame goes to the window in bands of at most this many bytes, so that a
// window of any size takes requests, and memory, of a bounded size.
constexpr std::size_t BandBytes = std::size_t{1} << 20;

std::string EnvironmentDisplay()
{
    const char* name = std::getenv("DISPLAY");
    return name != nullptr ? name : "";
}

TArea Intersection(TArea a, TArea b)
{
    const int left = std::max(a.Left, b.Left);
    const int top = std::max(a.Top, b.Top);
    const int right = std::min(a.Left + a.Width, b.Left + b.Width);
    const int bottom = std::min(a.Top + a.Height, b.Top + b.Height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// How the window's visual lays out its pixels in the server's image format.
TPixelLayout LayoutOf(Display* display, const XWindowAttributes& attributes)
{
    TPixelLayout layout{static_cast<std::uint32_t>(attributes.visual->red_mask),
                        static_cast<std::uint32_t>(attributes.visual->green_mask),
                        static_cast<std::uint32_t>(attributes.visual->blue_mask), attributes.depth, 0};
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == attributes.depth) layout.BitsPerPixel = formats[i].bits_per_pixel;
        XFree(formats);
    }
    return layout;
}

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// A failed request, such as one on a window that has just gone, ends no
// program here; the events say what happened.
int IgnoreRequestError(Display*, XErrorEvent*) { return 0; }

// The connection itself broke: the display went away.
int ConnectionBroke(Display*)
{
    std::fprintf(stderr, "%s: the X11 connection to display '%s' broke\n", programName.c_str(), shownDisplay.c_str());
    _exit(1);
}

} // namespace

struct TForeignWindow::Connection {
    // Caught from the start, before the display is opened.
    TEndingSignals signals{EndAtOnce};
    Display* display = nullptr;
    Window window = 0;
    Window root = 0;
    GC gc = nullptr;
    TPixelLayout layout{};
    int width = 0;
    int height = 0;
    // The part of the window that the screen can show, in the window's own coordinates.
    TArea visible{};
    bool cleared = false;
    bool gone = false;
    bool redraw = false;
    // The last frame in the visual's pixels, kept to draw again when the window needs it.
    std::vector<std::uint32_t> native;
    int frameWidth = 0;
    int frameHeight = 0;
    // The bands go through shared memory where the server can take them so,
    // or else through the connection from this buffer.
    std::optional<TSharedBands> shared;
    std::vector<std::uint8_t> band;
    // The frame rate and the processor's load, drawn in white on black in the
    // bottom-left corner when asked for.
    TFrameRate frameRate = TFrameRate::Hidden;
    GC textGc = nullptr;
    TFrameRateMeter meter{TFrameRateMeter::TClock::now()};
    // The figures' cells as last laid out, redone only when the figures
    // change (once a second) or the visible area moves them.
    std::vector<XRectangle> textCells;
    bool textStale = true;
    int textLeft = 0;
    int textTop = 0;
    int textScale = 0;

    // The window's ancestors, up to the root, whose moves and changes of
    // size change what the screen shows of it.
    std::vector<Window> ancestors;

    void WatchAncestors();
    void FindVisibleArea();
    void Draw();
    void DrawFrameRate();
    void HandleEvents();

    ~Connection()
    {
        if (display == nullptr) return;
        shared.reset();
        if (textGc != nullptr) XFreeGC(display, textGc);
        if (gc != nullptr) XFreeGC(display, gc);
        XCloseDisplay(display);
    }
};

void TForeignWindow::Connection::WatchAncestors()
{
    ancestors.clear();
    for (Window at = window; at != root;) {
        Window rootOfTree = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, at, &rootOfTree, &parent, &children, &count) == 0) break;
        if (children != nullptr) XFree(children);
        if (parent == 0) break;
        // Several programs may watch a window's structure; this takes nothing from its owner.
        XSelectInput(display, parent, StructureNotifyMask);
        ancestors.push_back(parent);
        at = parent;
    }
}

void TForeignWindow::Connection::FindVisibleArea()
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &rootX, &rootY, &child);
    Window ignored = 0;
    int x = 0;
    int y = 0;
    unsigned rootWidth = 0;
    unsigned rootHeight = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, root, &ignored, &x, &y, &rootWidth, &rootHeight, &border, &depth);
    visible = Intersection({0, 0, width, height}, {-rootX, -rootY, static_cast<int>(rootWidth), static_cast<int>(rootHeight)});
}

void TForeignWindow::Connection::Draw()
{
    if (gone || native.empty()) return;
    const int scale = ScaleToFit(frameWidth, frameHeight, width, height);
    const TArea frameArea{(width - frameWidth * scale) / 2, (height - frameHeight * scale) / 2, frameWidth * scale,
                          frameHeight * scale};
    const TArea shown = Intersection(frameArea, visible);
    if (!cleared) {
        // The margins only: under the frame, black would flash before the frame comes.
        const int shownRight = shown.Left + shown.Width;
        const int shownBottom = shown.Top + shown.Height;
        const int visibleRight = visible.Left + visible.Width;
        const int visibleBottom = visible.Top + visible.Height;
        const TArea margins[] = {{visible.Left, visible.Top, visible.Width, shown.Top - visible.Top},
                                 {visible.Left, shownBottom, visible.Width, visibleBottom - shownBottom},
                                 {visible.Left, shown.Top, shown.Left - visible.Left, shown.Height},
                                 {shownRight, shown.Top, visibleRight - shownRight, shown.Height}};
        for (const TArea& margin : margins)
            if (margin.Width > 0 && margin.Height > 0)
                XFillRectangle(display, window, gc, margin.Left, margin.Top, static_cast<unsigned>(margin.Width),
                               static_cast<unsigned>(margin.Height));
        cleared = true;
    }
    if (shown.Width > 0 && shown.Height > 0) {
        const int bytesPerPixel = layout.BitsPerPixel / 8;
        const std::size_t bytesPerLine = (static_cast<std::size_t>(shown.Width) * bytesPerPixel + 3) / 4 * 4;
        const int rowsPerBand = static_cast<int>(std::clamp<std::size_t>(BandBytes / bytesPerLine, 1, shown.Height));
        const std::size_t bandSize = bytesPerLine * rowsPerBand;
        // The band follows what is shown: it shrinks again after a large window.
        if (!shared->Available() && band.size() != bandSize) {
            band.resize(bandSize);
            band.shrink_to_fit();
        }
        // Every band is an image of this layout; each has rows and data of its own.
        XImage image{};
        image.width = shown.Width;
        image.format = ZPixmap;
        image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = image.byte_order;
        image.bitmap_pad = 32;
        image.depth = layout.Depth;
        image.bytes_per_line = static_cast<int>(bytesPerLine);
        image.bits_per_pixel = layout.BitsPerPixel;
        image.red_mask = layout.RedMask;
        image.green_mask = layout.GreenMask;
        image.blue_mask = layout.BlueMask;
        for (int row = 0; row < shown.Height; row += rowsPerBand) {
            const int rows = std::min(rowsPerBand, shown.Height - row);
            const TArea part{shown.Left, shown.Top + row, shown.Width, rows};
            std::uint8_t* to = shared->Available() ? shared->Next() : band.data();
            // The window has gone: the events say so.
            if (to == nullptr) return;
            EnlargeInto(to, bytesPerLine, native.data(), frameWidth, layout.BitsPerPixel, scale, frameArea.Left, frameArea.Top, part);
            image.height = part.Height;
            image.data = reinterpret_cast<char*>(to);
            XInitImage(&image);
            if (shared->Available()) shared->Put(window, gc, image, part.Left, part.Top);
            else XPutImage(display, window, gc, &image, 0, 0, part.Left, part.Top, static_cast<unsigned>(part.Width),
                           static_cast<unsigned>(part.Height));
        }
    }
    if (frameRate == TFrameRate::Shown) DrawFrameRate();
    // One round trip a frame: the requests of a frame never pile up past what
    // the server has taken, however large the window.
    XSync(display, False);
}

void TForeignWindow::Connection::DrawFrameRate()
{
    const std::vector<std::string>& lines = meter.Lines();
    if (lines.empty()) return;
    const int scale = FrameRateScale(visible.Height);
    const int left = visible.Left + FrameRateMargin;
    const int height = OverlayText::Height(static_cast<int>(lines.size()), scale);
    const int top = visible.Top + visible.Height - FrameRateMargin - height;
    if (textStale || left != textLeft || top != textTop || scale != textScale) {
        textCells.clear();
        for (const TArea& cell : OverlayText::Cells(lines, scale))
            textCells.push_back({static_cast<short>(left + cell.Left), static_cast<short>(top + cell.Top),
                                 static_cast<unsigned short>(cell.Width), static_cast<unsigned short>(cell.Height)});
        textStale = false;
        textLeft = left;
        textTop = top;
        textScale = scale;
    }
    // The box reaches a cell beyond the text on every side.
    XFillRectangle(display, window, gc, left - scale, top - scale,
                   static_cast<unsigned>(OverlayText::Width(FrameRateCharacters, scale) + 2 * scale),
                   static_cast<unsigned>(height + 2 * scale));
    XFillRectangles(display, window, textGc, textCells.data(), static_cast<int>(textCells.size()));
}

void TForeignWindow::Connection::HandleEvents()
{
    while (!gone && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (shared->Completed(event)) continue;
        if (event.xany.window != window) {
            // An ancestor moved, changed size or was put elsewhere: what the
            // screen shows of the window may have changed, and a compositing
            // manager exposes nothing for it.
            const bool ancestor = std::find(ancestors.begin(), ancestors.end(), event.xany.window) != ancestors.end();
            if (ancestor && (event.type == ConfigureNotify || event.type == ReparentNotify)) redraw = true;
            if (ancestor && event.type == ReparentNotify) WatchAncestors();
            continue;
        }
        switch (event.type) {
        case DestroyNotify:
            gone = true;
            break;
        case ConfigureNotify:
            width = event.xconfigure.width;
            height = event.xconfigure.height;
            redraw = true;
            break;
        case ReparentNotify:
            // Put into another window: its ancestors are others now.
            WatchAncestors();
            redraw = true;
            break;
        case Expose:
        case MapNotify:
            // Changed, or shown again, perhaps moved with a parent: everything is drawn anew.
            redraw = true;
            break;
        default:
            break;
        }
    }
    // Once for all the events that asked for it: where the window lies takes round trips.
    if (redraw && !gone) {
        redraw = false;
        cleared = false;
        FindVisibleArea();
        Draw();
    }
}

TForeignWindow::TForeignWindow(unsigned long windowId, TFrameRate frameRate, const std::string& displayName)
    : x_(std::make_unique<Connection>())
{
    XSetIOErrorHandler(ConnectionBroke);
    XSetErrorHandler(IgnoreRequestError);
    shownDisplay = displayName.empty() ? EnvironmentDisplay() : displayName;
    if (shownDisplay.empty()) throw std::runtime_error("no display to open: DISPLAY is not set");
    x_->display = XOpenDisplay(shownDisplay.c_str());
    if (x_->display == nullptr) throw std::runtime_error("cannot open display '" + shownDisplay + "'");
    if (windowId == 0) windowId = DefaultRootWindow(x_->display);
    x_->window = windowId;

    // Watched before its attributes are read, so that a window which goes in
    // between still sends its DestroyNotify. Several programs may watch a
    // window's size and exposure; this takes nothing from its owner.
    XSelectInput(x_->display, x_->window, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes{};
    const Status found = XGetWindowAttributes(x_->display, x_->window, &attributes);
    if (found == 0) throw std::runtime_error("there is no window " + Hex(windowId) + " on display '" + shownDisplay + "'");
    x_->layout = LayoutOf(x_->display, attributes);
    if (attributes.visual->c_class != TrueColor || !Convertible(x_->layout))
        throw std::runtime_error("window " + Hex(windowId) + " has " + std::to_string(attributes.depth) +
                                 "-bit colour; the frames need a true-colour visual of 15 bits or more");
    x_->shared.emplace(x_->display, BandBytes);
    x_->root = attributes.root;
    x_->width = attributes.width;
    x_->height = attributes.height;
    x_->WatchAncestors();
    x_->FindVisibleArea();
    XGCValues values{};
    // Opaque black, alpha included, so that a compositor shows no desktop through the margins.
    values.foreground = NativePixel(0, x_->layout);
    values.graphics_exposures = False;
    x_->gc = XCreateGC(x_->display, x_->window, GCForeground | GCGraphicsExposures, &values);

    x_->frameRate = frameRate;
    if (frameRate == TFrameRate::Shown) {
        XGCValues text{};
        text.foreground = NativePixel(0xFFFFFF, x_->layout);
        text.graphics_exposures = False;
        x_->textGc = XCreateGC(x_->display, x_->window, GCForeground | GCGraphicsExposures, &text);
    }
}

TForeignWindow::TOpening TForeignWindow::Open(const TCommandLine& commandLine)
{
    const TSaverCommandLine::TReading reading = TSaverCommandLine::Read(commandLine);
    if (!reading.Request) return {nullptr, reading.EndWith};
    try {
        programName = commandLine.ProgramName();
        const TSaverRequest& request = *reading.Request;
        return {std::make_unique<TForeignWindow>(request.WindowId, request.FrameRate, request.DisplayName), 0};
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s: %s\n", commandLine.ProgramName().c_str(), error.what());
        return {nullptr, 1};
    }
}

TForeignWindow::~TForeignWindow() = default;

int TForeignWindow::ScaleToFit(int frameWidth, int frameHeight, int windowWidth, int windowHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0) return 1;
    return std::max(1, std::min(windowWidth / frameWidth, windowHeight / frameHeight));
}

void TForeignWindow::Present(const TBitmap& frame)
{
    if (x_->gone || frame.Width() == 0 || frame.Height() == 0) return;
    x_->frameWidth = frame.Width();
    x_->frameHeight = frame.Height();
    x_->native.resize(static_cast<std::size_t>(frame.Width()) * frame.Height());
    for (int y = 0; y < frame.Height(); ++y)
        NativePixels(frame.ScanLine(y), static_cast<std::size_t>(frame.Width()), x_->layout,
                     x_->native.data() + static_cast<std::size_t>(y) * frame.Width());
    if (x_->frameRate == TFrameRate::Shown && x_->meter.Count(TFrameRateMeter::TClock::now())) x_->textStale = true;
    x_->Draw();
}

bool TForeignWindow::Wait(std::chrono::microseconds duration)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + duration;
    for (;;) {
        x_->HandleEvents();
        if (x_->gone) return false;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (left.count() <= 0) return true;
        const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000), static_cast<long>(left.count() % 1'000'000'000)};
        pollfd connection{ConnectionNumber(x_->display), POLLIN, 0};
        ppoll(&connection, 1, &timeout, nullptr);
    }
}
