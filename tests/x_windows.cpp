/*
 * Makes, changes and inspects X windows for the tests, mostly over a connection that the caller
 * owns. Requests that change something usually end in XSync, so the server has handled them before
 * the caller looks through another connection; what a window manager does in answer may still come
 * later. Queries about a window that has gone report it by their return value, which needs an X
 * error handler that does not end the process, such as the one XSession installs.
 */
#include "x_windows.h"

#include "child_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdlib>

// Asks xdotool again every 50 ms until a visible window matches or the time is up, then gives 0,
// which is no window's id. The title is anchored at both ends, so "Clock" does not find "Clock 2".
unsigned long FindWindow(const std::string& title, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string found = RunCommand("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
        // The output holds one id per line and stoul stops at the line's end, so the first of
        // several matches is taken.
        if (!found.empty()) return std::stoul(found);
        Pause(std::chrono::milliseconds(50));
    }
    return 0;
}

namespace {

// A plain white window, not yet shown.
Window MakePlainWindow(_XDisplay* display, int width, int height, unsigned long parent)
{
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from framing, placing or holding back the window.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    return XCreateWindow(display, parent != 0 ? parent : DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                         &attributes);
}

} // namespace

// A parent of 0 means the root window. No window manager steps in, so the window is already mapped
// when the sync returns.
unsigned long CreatePlainWindow(_XDisplay* display, int width, int height, unsigned long parent)
{
    const Window window = MakePlainWindow(display, width, height, parent);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

// Without override-redirect the map request goes to the window manager, so the sync alone does not
// mean that the window is mapped.
unsigned long CreateOrdinaryWindow(_XDisplay* display, int width, int height)
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                                        &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    // The window manager maps it once it has framed it.
    WaitUntil(
        [&] {
            XWindowAttributes now{};
            // IsViewable also needs every ancestor mapped, so it holds only once the window
            // manager's frame is shown too.
            return XGetWindowAttributes(display, window, &now) != 0 && now.map_state == IsViewable;
        },
        std::chrono::seconds(10));
    return window;
}

// Returns once the request to map has reached the server, without waiting for the window manager
// as CreateOrdinaryWindow does; a caller that needs the window on screen must wait for it.
unsigned long CreateManagedWindow(_XDisplay* display, Area area, const std::string& title)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), area.left, area.top, static_cast<unsigned>(area.width),
                                              static_cast<unsigned>(area.height), 0, 0, WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, title.c_str());
    // A place the user chose, which window managers keep.
    XSizeHints hints{};
    // The hints must be set before the window is mapped, since a window manager reads them when it
    // first takes the window on.
    hints.flags = USPosition | USSize;
    hints.x = area.left;
    hints.y = area.top;
    hints.width = area.width;
    hints.height = area.height;
    XSetWMNormalHints(display, window, &hints);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

// The shape is in the window's own coordinates: {10, 10, 20, 20} in a 100 x 100 window leaves only
// that small square. It is set before mapping, so the full rectangle is never shown.
unsigned long CreateShapedWindow(_XDisplay* display, int width, int height, Area shape)
{
    const Window window = MakePlainWindow(display, width, height, 0);
    XRectangle rectangle{static_cast<short>(shape.left), static_cast<short>(shape.top), static_cast<unsigned short>(shape.width),
                         static_cast<unsigned short>(shape.height)};
    XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, &rectangle, 1, ShapeSet, Unsorted);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

// Finds out by trying to take the keyboard, and gives it back at once on success. Only a grab by
// another client counts: one held by this same connection would be granted again, and then
// released here.
bool KeyboardHeld(_XDisplay* display)
{
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return status == AlreadyGrabbed;
}

// Keeps a window at the top or bottom of the stack for the given time and returns how often it had
// to go back there, or -1 without a display. It blocks throughout, on a connection of its own, so
// its events do not mix with the caller's.
int FightForPlace(TPlace place, std::chrono::milliseconds over)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return -1;
    const Window window = CreatePlainWindow(display, 100, 100);
    // At the top, the window's own visibility tells when it is covered; at the bottom, the root
    // reports restacking among its children.
    if (place == TPlace::Top) XSelectInput(display, window, VisibilityChangeMask);
    else XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // The first move of the fight; from there on it answers the other's.
    if (place == TPlace::Top) XRaiseWindow(display, window);
    else XLowerWindow(display, window);
    XSync(display, False);
    int restacked = 0;
    const auto end = std::chrono::steady_clock::now() + over;
    while (std::chrono::steady_clock::now() < end) {
        // XNextEvent would block with no event queued and could hold the loop past its end, so the
        // queue is looked at first.
        if (XPending(display) == 0) {
            Pause(std::chrono::milliseconds(1));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (place == TPlace::Top && event.type == VisibilityNotify && event.xvisibility.state != VisibilityUnobscured) {
            XRaiseWindow(display, window);
            ++restacked;
        } else if (place == TPlace::Bottom && event.type == ConfigureNotify && event.xconfigure.window != window &&
                   event.xconfigure.above == None) {
            // An "above" of None means that the other window now has no sibling beneath it.
            // Notices of this window's own moves are passed over, or each lowering would set off
            // the next.
            XLowerWindow(display, window);
            ++restacked;
        }
        XFlush(display);
    }
    XCloseDisplay(display);
    return restacked;
}

namespace {

// Shows a window of a visual of this depth and class, out of the window
// manager's hands, with a colour map of its own; 0 where the server has no
// such visual.
Window CreateWindowOfVisual(Display* display, int width, int height, int depth, int visualClass)
{
    XVisualInfo visual{};
    if (XMatchVisualInfo(display, DefaultScreen(display), depth, visualClass, &visual) == 0) return 0;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    // A window whose visual or depth differs from its parent's needs its own colour map and border
    // pixel; with the defaults copied from the parent, the server refuses it with BadMatch.
    attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual.visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, depth, InputOutput, visual.visual,
                                        CWOverrideRedirect | CWColormap | CWBackPixel | CWBorderPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

} // namespace

unsigned long CreateArgbWindow(_XDisplay* display, int width, int height)
{
    return CreateWindowOfVisual(display, width, height, 32, TrueColor);
}

// In a DirectColor visual each channel of a pixel is an index into the colour map, not an
// intensity as in TrueColor.
unsigned long CreateDirectColourWindow(_XDisplay* display, int width, int height)
{
    return CreateWindowOfVisual(display, width, height, 24, DirectColor);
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
    // Sent to the root with the substructure masks, the message reaches the window manager, which
    // listens there; the window itself is only named in it. The window may still be open on
    // return.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

unsigned long NameWindowManager(_XDisplay* display, const std::string& name, TCheckWindow check)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0);
    const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // A window manager counts as present when the root names a window and that window names
    // itself. With None here, the root's property looks like one left behind.
    const Window named = check == TCheckWindow::NamesItself ? window : None;
    XChangeProperty(display, DefaultRootWindow(display), checkAtom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
    XChangeProperty(display, window, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&named), 1);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    XSync(display, False);
    return window;
}

// For a window under a window manager this is only a request, which it may change or carry out
// after the sync.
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

// Returns the resource bases of connections that hold shared memory segments but no window.
// KillClient takes such a base. The list is also empty when the server cannot be asked.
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
        // A client may leave between the list and this query; it is skipped.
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

int ConnectionsOfProcess(Display* display, int pid)
{
    // A client of None asks about all clients, and the mask asks for process ids only.
    XResClientIdSpec wanted{None, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    // Unlike the two queries above, this one returns Success, which is 0, when it works. A failure
    // gives -1, distinct from a process with no connections.
    if (XResQueryClientIds(display, 1, &wanted, &count, &ids) != Success) return -1;
    int connections = 0;
    for (long i = 0; i < count; ++i)
        if (XResGetClientPid(&ids[i]) == pid) ++connections;
    XResClientIdsDestroy(count, ids);
    return connections;
}

void KillClient(Display* display, unsigned long resourceBase)
{
    XKillClient(display, resourceBase);
    XSync(display, False);
}

// Until UngrabServer on the same connection, the server leaves the requests of other connections
// waiting.
void GrabServer(_XDisplay* display)
{
    XGrabServer(display);
    XSync(display, False);
}

void UngrabServer(_XDisplay* display)
{
    XUngrabServer(display);
    // Sends the release on its way; left in Xlib's buffer, it would keep the other clients
    // waiting.
    XSync(display, False);
}

void ResizeWindow(_XDisplay* display, unsigned long window, int width, int height)
{
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

// Lists direct children only, from the bottom of the stack to the top, with places relative to the
// parent. A child destroyed since the query is left out.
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

// Counts the root's direct children, so a framed window counts once, through its frame.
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
    // The attributes give a place relative to the parent, often a window manager's frame, so the
    // window's own origin is translated instead: at 4, 20 in a borderless frame at 100, 50 it
    // gives 104, 70.
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    return {window, {x, y, attributes.width, attributes.height}};
}

unsigned long ScreenRoot(_XDisplay* display) { return DefaultRootWindow(display); }
unsigned long ScreenRoot(_XDisplay* display, int screen) { return RootWindow(display, screen); }

bool ScreenIsComposited(_XDisplay* display)
{
    // A compositing manager owns the selection named after its screen, _NET_WM_CM_S0 for screen 0,
    // so an owner means that one is running.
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
