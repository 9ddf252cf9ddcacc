#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>


namespace {

// Lets a failed request (such as reading a window that is not mapped) fail
// the one call instead of ending the test process.
int IgnoreXError(_XDisplay*, XErrorEvent*) { return 0; }

} // namespace

namespace {

std::string MakeRuntimeDir()
{
    // A runtime directory of its own, as a desktop session has; it also keeps
    // what the X server and the window manager write on standard error (the
    // server's talk of displays already in use) away from the test's output.
    char runtime[] = "/tmp/metaballs-xdg-XXXXXX";
    if (mkdtemp(runtime) == nullptr) throw std::runtime_error("cannot make a runtime directory");
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    return runtime;
}

} // namespace

std::string XSession::StartServer(std::optional<ChildProcess>& server, std::vector<std::string> command, const std::string& log)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    command.insert(command.end(), {"-displayfd", std::to_string(pipeFds[1])});
    server.emplace(command, pipeFds[1], log);
    close(pipeFds[1]);
    std::string number;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) throw std::runtime_error(command.front() + " did not start: " + FileText(log));
    return number;
}

XSession::XSession(int depth, const std::vector<std::string>& serverOptions)
{
    StartXvfb(depth, serverOptions);
    StartSession();
}

void XSession::StartXvfb(int depth, const std::vector<std::string>& serverOptions)
{
    XSetErrorHandler(IgnoreXError);
    runtimeDir_ = MakeRuntimeDir();
    std::vector<std::string> server{"Xvfb", "-screen", "0", "1024x768x" + std::to_string(depth), "-nolisten", "tcp", "-noreset"};
    server.insert(server.end(), serverOptions.begin(), serverOptions.end());
    setenv("DISPLAY", std::string(":").append(StartServer(server_, server, runtimeDir_ + "/xvfb.log")).c_str(), 1);
}

XSession::XSession(const std::vector<std::pair<int, int>>& monitors)
{
    XSetErrorHandler(IgnoreXError);
    runtimeDir_ = MakeRuntimeDir();
    int width = 0;
    int height = 0;
    std::vector<std::string> nested{"Xephyr", "+xinerama", "-nolisten", "tcp", "-noreset"};
    for (const auto& [monitorWidth, monitorHeight] : monitors) {
        width += monitorWidth;
        height = std::max(height, monitorHeight);
        nested.insert(nested.end(), {"-screen", std::to_string(monitorWidth) + "x" + std::to_string(monitorHeight)});
    }
    const std::vector<std::string> outer{"Xvfb", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                                         "-nolisten", "tcp", "-noreset"};
    setenv("DISPLAY", std::string(":").append(StartServer(outerServer_, outer, runtimeDir_ + "/xvfb.log")).c_str(), 1);
    setenv("DISPLAY", std::string(":").append(StartServer(server_, nested, runtimeDir_ + "/xephyr.log")).c_str(), 1);
    StartSession();
}

XSession::XSession(const TWindowManager& windowManager)
{
    StartXvfb(24, {});
    StartSession(windowManager.command);
}

void XSession::StartSession(const std::vector<std::string>& windowManager)
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) throw std::runtime_error("cannot open the display");
    if (!windowManager.empty()) {
        windowManager_.emplace(windowManager, -1, runtimeDir_ + "/window-manager.log");
        const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        for (int attempt = 0; attempt < 1000 && windowManager_->Running(); ++attempt) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            if (data != nullptr) XFree(data);
            if (count == 1) return;
            Pause(std::chrono::milliseconds(10));
        }
        throw std::runtime_error(windowManager.front() + " did not start: " + FileText(runtimeDir_ + "/window-manager.log"));
    }

    // openbox runs its startup command once it manages windows; the file
    // that command makes says the window manager is ready.
    const std::string ready = runtimeDir_ + "/openbox-ready";
    windowManager_.emplace(std::vector<std::string>{"openbox", "--startup", "touch " + ready}, -1,
                           runtimeDir_ + "/openbox.log");
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (std::filesystem::exists(ready)) return;
        Pause(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("openbox did not start");
}

XSession::~XSession()
{
    if (display_ != nullptr) XCloseDisplay(display_);
    windowManager_.reset();
    server_.reset();
    outerServer_.reset();
    if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_);
}

void XSession::KillServer()
{
    // The windows this connection made stay until the server ends, as a
    // screensaver's window stays while its owner runs. Closing would destroy
    // them first, and a program whose window goes ends quietly, at times
    // before it sees the server go.
    XSetCloseDownMode(display_, RetainPermanent);
    XCloseDisplay(display_);
    display_ = nullptr;
    kill(server_->Pid(), SIGTERM);
    server_->WaitExit(std::chrono::seconds(5));
}

void XSession::SuspendServer() { kill(server_->Pid(), SIGSTOP); }

void XSession::ResumeServer() { kill(server_->Pid(), SIGCONT); }


unsigned long FindWindow(const std::string& title, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string found = RunCommand("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
        if (!found.empty()) return std::stoul(found);
        Pause(std::chrono::milliseconds(50));
    }
    return 0;
}

namespace {

// A channel of a native pixel, widened or narrowed to 8 bits.
std::uint32_t EightBits(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    int width = 0;
    while (((mask >> (shift + width)) & 1) != 0) ++width;
    const auto value = static_cast<std::uint32_t>((pixel & mask) >> shift);
    if (width >= 8) return value >> (width - 8);
    std::uint32_t widened = 0;
    for (int filled = 0; filled < 8; filled += width) widened |= 8 - filled >= width ? value << (8 - filled - width) : value >> (filled + width - 8);
    return widened & 0xFF;
}

Shot Read(_XDisplay* display, unsigned long window, int x, int y, int width, int height, bool native)
{
    Shot shot{width, height, {}};
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return Shot{};
    shot.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long p = XGetPixel(image, column, row);
            shot.pixels.push_back(native ? static_cast<std::uint32_t>(p)
                                         : EightBits(p, image->red_mask) << 16 | EightBits(p, image->green_mask) << 8 |
                                               EightBits(p, image->blue_mask));
        }
    XDestroyImage(image);
    return shot;
}

} // namespace

Shot Grab(_XDisplay* display, unsigned long window, int x, int y, int width, int height)
{
    return Read(display, window, x, y, width, height, false);
}

Shot GrabNative(_XDisplay* display, unsigned long window, int x, int y, int width, int height)
{
    return Read(display, window, x, y, width, height, true);
}

namespace {

// Calls back with every rectangle drawn into a window over the given time,
// as the server's damage extension reports it; false without the extension.
bool WatchDrawings(_XDisplay* display, unsigned long window, std::chrono::milliseconds over,
                   const std::function<void(const XRectangle&)>& drawn)
{
    int eventBase = 0;
    int errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) return false;
    const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    const auto deadline = std::chrono::steady_clock::now() + over;
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) drawn(reinterpret_cast<const XDamageNotifyEvent&>(event).area);
        }
        Pause(std::chrono::milliseconds(5));
    }
    XDamageDestroy(display, damage);
    XSync(display, False);
    return true;
}

} // namespace

long long DrawnArea(_XDisplay* display, unsigned long window, std::chrono::milliseconds over)
{
    long long area = 0;
    const bool watched = WatchDrawings(display, window, over, [&](const XRectangle& drawn) {
        area += static_cast<long long>(drawn.width) * drawn.height;
    });
    return watched ? area : -1;
}

int CountDrawings(_XDisplay* display, unsigned long window, int x, int y, int width, int height,
                  std::chrono::milliseconds over)
{
    int count = 0;
    const bool watched = WatchDrawings(display, window, over, [&](const XRectangle& area) {
        // A large image reaches the server in strips: the first one marks a drawing.
        if (area.x == x && area.y == y && area.width == width && area.height <= height) ++count;
    });
    return watched ? count : -1;
}

unsigned long CreatePlainWindow(_XDisplay* display, int width, int height, unsigned long parent)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window window = XCreateWindow(display, parent != 0 ? parent : DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

unsigned long CreateArgbWindow(_XDisplay* display, int width, int height)
{
    XVisualInfo visual{};
    if (XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &visual) == 0) return 0;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual.visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 32, InputOutput, visual.visual,
                                        CWOverrideRedirect | CWColormap | CWBackPixel | CWBorderPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

void AskTheWindowManagerToClose(_XDisplay* display, unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // the request comes from a pager or such, not the application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

void MoveWindow(_XDisplay* display, unsigned long window, int x, int y)
{
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}

void UnmapWindow(_XDisplay* display, unsigned long window)
{
    XUnmapWindow(display, window);
    XSync(display, False);
}

void MapWindow(_XDisplay* display, unsigned long window)
{
    XMapWindow(display, window);
    XSync(display, False);
}

void LowerWindow(_XDisplay* display, unsigned long window)
{
    XLowerWindow(display, window);
    XSync(display, False);
}

std::vector<int> SharedMemoryCreatedBy(int pid)
{
    // A line of the kernel's table: key, id, permissions, size, creator's pid, ...
    std::istringstream table(FileText("/proc/sysvipc/shm"));
    std::string line;
    std::getline(table, line);
    std::vector<int> found;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key = 0;
        int id = 0;
        std::string permissions;
        long size = 0;
        int creator = 0;
        if (fields >> key >> id >> permissions >> size >> creator && creator == pid) found.push_back(id);
    }
    return found;
}

std::vector<unsigned long> ClientsWithSharedMemoryAlone(Display* display)
{
    std::vector<unsigned long> found;
    int count = 0;
    XResClient* clients = nullptr;
    if (XResQueryClients(display, &count, &clients) == 0) return found;
    const Atom segments = XInternAtom(display, "ShmSeg", False);
    const Atom windows = XInternAtom(display, "WINDOW", False);
    for (int i = 0; i < count; ++i) {
        int types = 0;
        XResType* held = nullptr;
        if (XResQueryClientResources(display, clients[i].resource_base, &types, &held) == 0) continue;
        int segmentCount = 0;
        int windowCount = 0;
        for (int t = 0; t < types; ++t) {
            if (held[t].resource_type == segments) segmentCount = static_cast<int>(held[t].count);
            if (held[t].resource_type == windows) windowCount = static_cast<int>(held[t].count);
        }
        XFree(held);
        if (segmentCount > 0 && windowCount == 0) found.push_back(clients[i].resource_base);
    }
    XFree(clients);
    return found;
}

void KillClient(Display* display, unsigned long resourceBase)
{
    XKillClient(display, resourceBase);
    XSync(display, False);
}

void GrabServer(_XDisplay* display)
{
    XGrabServer(display);
    XSync(display, False);
}

void UngrabServer(_XDisplay* display)
{
    XUngrabServer(display);
    XSync(display, False);
}

void ResizeWindow(_XDisplay* display, unsigned long window, int width, int height)
{
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

std::vector<WindowBox> ChildWindows(_XDisplay* display, unsigned long window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<WindowBox> boxes;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return boxes;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0)
            boxes.push_back({children[i], {attributes.x, attributes.y, attributes.width, attributes.height}});
    }
    if (children != nullptr) XFree(children);
    return boxes;
}

int ShownTopLevelWindows(_XDisplay* display)
{
    int shown = 0;
    for (const WindowBox& child : ChildWindows(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, child.id, &attributes) != 0 && attributes.map_state == IsViewable) ++shown;
    }
    return shown;
}

WindowBox RootPosition(_XDisplay* display, unsigned long window)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    return {window, {x, y, attributes.width, attributes.height}};
}

unsigned long ScreenRoot(_XDisplay* display) { return DefaultRootWindow(display); }
unsigned long ScreenRoot(_XDisplay* display, int screen) { return RootWindow(display, screen); }

bool ScreenIsComposited(_XDisplay* display)
{
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

bool WindowExists(_XDisplay* display, unsigned long window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0;
}

void DestroyWindow(_XDisplay* display, unsigned long window)
{
    XDestroyWindow(display, window);
    XSync(display, False);
}

