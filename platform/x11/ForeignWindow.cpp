#include "platform/ForeignWindow.h"

#include "EndingSignals.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// How often the shown frame rate is worked out anew, and its distance from the window's edges.
constexpr std::chrono::seconds FrameRatePeriod{1};
constexpr int FrameRateMargin = 4;
// The font of the frame rate: one that every X server has built in.
constexpr const char* FrameRateFont = "fixed";

// A screensaver holds nothing that needs saving, and the X server frees
// what its connection held, so an ending signal ends the program at once,
// from the handler. That meets the framework's request whatever the program
// is doing when it comes: pausing, drawing a long frame, or waiting on a
// server that is slow, grabbed or stopped.
void EndAtOnce(int) { _exit(0); }

// The program's name, for the one message that comes from Xlib's callback.
std::string programName = "screensaver";

std::string DisplayName()
{
    const char* name = std::getenv("DISPLAY");
    return name != nullptr ? name : "";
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
    std::fprintf(stderr, "%s: the X11 connection to display '%s' broke\n", programName.c_str(), DisplayName().c_str());
    _exit(1);
}

} // namespace

struct TForeignWindow::Connection {
    // Caught from the start, before the display is opened.
    TEndingSignals signals{EndAtOnce};
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int depth = 24;
    int width = 0;
    int height = 0;
    bool cleared = false;
    bool gone = false;
    std::vector<TPixel> scaled;
    // The frame rate, drawn in white on black in the bottom-left corner when asked for.
    TFrameRate frameRate = TFrameRate::Hidden;
    XFontStruct* font = nullptr;
    GC textGc = nullptr;
    std::chrono::steady_clock::time_point countSince = std::chrono::steady_clock::now();
    int framesCounted = 0;
    std::string rateText;

    void ShowFrameRate();

    ~Connection()
    {
        if (display == nullptr) return;
        if (textGc != nullptr) XFreeGC(display, textGc);
        if (font != nullptr) XFreeFont(display, font);
        if (gc != nullptr) XFreeGC(display, gc);
        XCloseDisplay(display);
    }
};

void TForeignWindow::Connection::ShowFrameRate()
{
    ++framesCounted;
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> counted = now - countSince;
    if (counted >= FrameRatePeriod) {
        char text[32];
        // Padded, so that a shorter figure covers the whole of a longer one.
        std::snprintf(text, sizeof text, "FPS: %-8.1f", framesCounted / counted.count());
        rateText = text;
        framesCounted = 0;
        countSince = now;
    }
    if (rateText.empty() || textGc == nullptr) return;
    const int baseline = height - FrameRateMargin - font->descent;
    XDrawImageString(display, window, textGc, FrameRateMargin, baseline, rateText.data(), static_cast<int>(rateText.size()));
}

TForeignWindow::TForeignWindow(unsigned long windowId, TFrameRate frameRate) : x_(std::make_unique<Connection>())
{
    XSetIOErrorHandler(ConnectionBroke);
    XSetErrorHandler(IgnoreRequestError);
    if (DisplayName().empty()) throw std::runtime_error("no display to open: DISPLAY is not set");
    x_->display = XOpenDisplay(nullptr);
    if (x_->display == nullptr) throw std::runtime_error("cannot open display '" + DisplayName() + "'");
    if (windowId == 0) windowId = DefaultRootWindow(x_->display);
    x_->window = windowId;

    // Watched before its attributes are read, so that a window which goes in
    // between still sends its DestroyNotify. Several programs may watch a
    // window's size and exposure; this takes nothing from its owner.
    XSelectInput(x_->display, x_->window, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes{};
    const Status found = XGetWindowAttributes(x_->display, x_->window, &attributes);
    if (found == 0) throw std::runtime_error("there is no window " + Hex(windowId) + " on display '" + DisplayName() + "'");
    // Frames are 32-bit pixels, 0xFFRRGGBB: what a 24- or 32-bit true-colour window takes as it is.
    if ((attributes.depth != 24 && attributes.depth != 32) || attributes.visual->c_class != TrueColor)
        throw std::runtime_error("window " + Hex(windowId) + " has no 24- or 32-bit true-colour visual to draw in");
    x_->depth = attributes.depth;
    x_->width = attributes.width;
    x_->height = attributes.height;
    XGCValues values{};
    values.foreground = BlackPixel(x_->display, DefaultScreen(x_->display));
    values.graphics_exposures = False;
    x_->gc = XCreateGC(x_->display, x_->window, GCForeground | GCGraphicsExposures, &values);

    x_->frameRate = frameRate;
    if (frameRate == TFrameRate::Shown) x_->font = XLoadQueryFont(x_->display, FrameRateFont);
    if (x_->font != nullptr) {
        XGCValues text{};
        text.foreground = WhitePixel(x_->display, DefaultScreen(x_->display));
        text.background = BlackPixel(x_->display, DefaultScreen(x_->display));
        text.font = x_->font->fid;
        text.graphics_exposures = False;
        x_->textGc = XCreateGC(x_->display, x_->window, GCForeground | GCBackground | GCFont | GCGraphicsExposures, &text);
    }
}

TForeignWindow::TOpening TForeignWindow::Open(const TCommandLine& commandLine)
{
    unsigned long id = 0;
    if (const std::optional<std::string> given = commandLine.ValueOf("window-id")) {
        const std::optional<unsigned long> parsed = ParseWindowId(*given);
        if (!parsed) return {nullptr, commandLine.Refuse("'" + *given + "' is not a window id")};
        id = *parsed;
    }
    try {
        const char* named = std::getenv("XSCREENSAVER_WINDOW");
        if (id == 0 && named != nullptr && *named != '\0') {
            const std::optional<unsigned long> parsed = ParseWindowId(named);
            if (!parsed) throw std::runtime_error(std::string("XSCREENSAVER_WINDOW names no window: '") + named + "'");
            id = *parsed;
        }
        programName = commandLine.ProgramName();
        const TFrameRate frameRate = commandLine.Has("fps") ? TFrameRate::Shown : TFrameRate::Hidden;
        return {std::make_unique<TForeignWindow>(id, frameRate), 0};
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s: %s\n", commandLine.ProgramName().c_str(), error.what());
        return {nullptr, 1};
    }
}

TForeignWindow::~TForeignWindow() = default;

std::vector<TOption> TForeignWindow::CommandLineOptions()
{
    return {{"root", "", "draw as a screensaver in XSCREENSAVER_WINDOW, or else the root window"},
            {"window-id", "ID", "draw as a screensaver in the window ID (decimal, or 0x hex)"},
            {"fps", "", "as a screensaver, show the frames drawn per second"}};
}

bool TForeignWindow::Requested(const TCommandLine& commandLine)
{
    return commandLine.Has("window-id") || commandLine.Has("root");
}

std::optional<int> TForeignWindow::RefuseWithoutWindow(const TCommandLine& commandLine, std::vector<std::string> saverOptions)
{
    saverOptions.insert(saverOptions.begin(), "fps");
    for (const std::string& option : saverOptions)
        if (commandLine.Has(option)) return commandLine.Refuse("option '--" + option + "' needs --root or --window-id");
    return std::nullopt;
}

std::optional<unsigned long> TForeignWindow::ParseWindowId(const std::string& text)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    unsigned long id = 0;
    const auto [end, error] = std::from_chars(first, last, id, hex ? 16 : 10);
    if (error != std::errc() || end != last || first == last || id == 0) return std::nullopt;
    return id;
}

int TForeignWindow::ScaleToFit(int frameWidth, int frameHeight, int windowWidth, int windowHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0) return 1;
    return std::max(1, std::min(windowWidth / frameWidth, windowHeight / frameHeight));
}

void TForeignWindow::Present(const TBitmap& frame)
{
    if (x_->gone || frame.Width() == 0 || frame.Height() == 0) return;
    const int scale = ScaleToFit(frame.Width(), frame.Height(), x_->width, x_->height);
    const int width = frame.Width() * scale;
    const int height = frame.Height() * scale;
    const int left = (x_->width - width) / 2;
    const int top = (x_->height - height) / 2;
    if (!x_->cleared) {
        XFillRectangle(x_->display, x_->window, x_->gc, 0, 0, static_cast<unsigned>(x_->width), static_cast<unsigned>(x_->height));
        x_->cleared = true;
    }
    // Each frame pixel becomes a block of scale x scale.
    x_->scaled.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < frame.Height(); ++y) {
        TPixel* row = x_->scaled.data() + static_cast<std::size_t>(y) * scale * width;
        const TPixel* from = frame.ScanLine(y);
        for (int x = 0; x < frame.Width(); ++x) std::fill_n(row + x * scale, scale, from[x]);
        for (int copy = 1; copy < scale; ++copy) std::copy_n(row, width, row + copy * width);
    }
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(x_->scaled.data());
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = x_->depth;
    image.bytes_per_line = width * static_cast<int>(sizeof(TPixel));
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    XInitImage(&image);
    XPutImage(x_->display, x_->window, x_->gc, &image, 0, 0, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (x_->frameRate == TFrameRate::Shown) x_->ShowFrameRate();
    XFlush(x_->display);
}

bool TForeignWindow::Wait(std::chrono::microseconds duration)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + duration;
    for (;;) {
        while (!x_->gone && XPending(x_->display) > 0) {
            XEvent event;
            XNextEvent(x_->display, &event);
            if (event.type == DestroyNotify && event.xdestroywindow.window == x_->window) x_->gone = true;
            if (event.type == ConfigureNotify && event.xconfigure.window == x_->window &&
                (event.xconfigure.width != x_->width || event.xconfigure.height != x_->height)) {
                x_->width = event.xconfigure.width;
                x_->height = event.xconfigure.height;
                x_->cleared = false;
            }
            if (event.type == Expose) x_->cleared = false;
        }
        if (x_->gone) return false;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (left.count() <= 0) return true;
        const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000), static_cast<long>(left.count() % 1'000'000'000)};
        pollfd connection{ConnectionNumber(x_->display), POLLIN, 0};
        ppoll(&connection, 1, &timeout, nullptr);
    }
}
