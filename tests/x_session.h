#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "area.h"
#include "child_process.h"

// The X connection, kept opaque so that Xlib's macros stay out of the tests.
struct _XDisplay;


// A private X server (Xvfb) with a window manager (openbox). DISPLAY points at
// it for this process and all it starts, for as long as the session lives.
// The server keeps running when its last client leaves, as a desktop's does.
class XSession {
public:
    // A screen of this depth in bits: 24, or 15, 16 and 30 for screens of
    // other kinds; the server takes the further options given.
    explicit XSession(int depth = 24, const std::vector<std::string>& serverOptions = {});
    // A screen of monitors of these sizes (width, height), side by side from
    // the left, joined by Xinerama: an Xephyr of as many screens, inside an
    // Xvfb of its own.
    explicit XSession(const std::vector<std::pair<int, int>>& monitors);
    // A 1024 x 768 screen under another window manager, such as a desktop's
    // own (marco, xfwm4), started with the command given; ready once it
    // names itself on the root window (_NET_SUPPORTING_WM_CHECK).
    struct TWindowManager {
        std::vector<std::string> command;
    };
    explicit XSession(const TWindowManager& windowManager);
    ~XSession();

    _XDisplay* Connection() const { return display_; }
    // A private directory for the session's files, removed with it.
    const std::string& RuntimeDir() const { return runtimeDir_; }
    // Stops the X server under whatever runs in it.
    void KillServer();
    // The X server's process, for measuring what it does.
    const ChildProcess& Server() const { return *server_; }
    // Freezes the X server, as a stopped or hung one is, and lets it go on.
    void SuspendServer();
    void ResumeServer();

private:
    // Starts an X server that takes -displayfd, with its log in the runtime
    // directory, and returns its display's number.
    std::string StartServer(std::optional<ChildProcess>& server, std::vector<std::string> command, const std::string& log);
    // Starts a 1024 x 768 Xvfb of this depth, with the further options, as DISPLAY.
    void StartXvfb(int depth, const std::vector<std::string>& serverOptions);
    // Connects to the display, and starts the window manager there (openbox
    // when none is given).
    void StartSession(const std::vector<std::string>& windowManager = {});

    // The server that holds a nested one, when there is one.
    std::optional<ChildProcess> outerServer_;
    std::optional<ChildProcess> server_;
    std::optional<ChildProcess> windowManager_;
    _XDisplay* display_ = nullptr;
    std::string runtimeDir_;
};

// What a window shows, one 0xRRGGBB value per pixel.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const
    {
        return x < width && y < height ? pixels[static_cast<std::size_t>(y) * width + x] : 0xDEADBEEF;
    }
    bool operator==(const Shot&) const = default;
};



// Returns the first visible window with this exact title, or 0 after the timeout.
unsigned long FindWindow(const std::string& title, std::chrono::seconds timeout = std::chrono::seconds(10));

// Reads a rectangle of a window's contents as 0xRRGGBB, whatever the
// window's depth (each channel's top bits widened to 8 by repeating them);
// an empty shot when the window cannot be read.
Shot Grab(_XDisplay* display, unsigned long window, int x, int y, int width, int height);
// Reads a rectangle of a window's contents as the server keeps its pixels.
Shot GrabNative(_XDisplay* display, unsigned long window, int x, int y, int width, int height);

// Adds up, over the given time, the area of every drawing into a window, in
// pixels, as the X server reports them; -1 without its damage extension.
long long DrawnArea(_XDisplay* display, unsigned long window, std::chrono::milliseconds over);

// Counts, over the given time, the drawings into a window that cover this
// rectangle, as the X server reports them; -1 without its damage extension.
int CountDrawings(_XDisplay* display, unsigned long window, int x, int y, int width, int height,
                  std::chrono::milliseconds over);

// Creates and shows a plain white window of this size at the top left, as a
// screensaver framework makes one, which no window manager frames; returns its
// id. Inside the parent window given, or else on the screen.
unsigned long CreatePlainWindow(_XDisplay* display, int width, int height, unsigned long parent = 0);
// Creates and shows a 32-bit window with an alpha channel, as a compositing
// framework may make one, transparent until drawn in; returns its id, or 0
// when the server has no such visual.
unsigned long CreateArgbWindow(_XDisplay* display, int width, int height);
void ResizeWindow(_XDisplay* display, unsigned long window, int width, int height);
void MoveWindow(_XDisplay* display, unsigned long window, int x, int y);
// Where a window lies inside its parent, or, for RootPosition, on the screen.
struct WindowBox {
    unsigned long id = 0;
    Area area{};
};
// The windows directly inside a window, bottom first.
std::vector<WindowBox> ChildWindows(_XDisplay* display, unsigned long window);
// How many windows directly in the root window are shown: the window
// manager's frames and menus, and windows it does not manage.
int ShownTopLevelWindows(_XDisplay* display);
// Where a window's top-left corner lies on the screen, with its size.
WindowBox RootPosition(_XDisplay* display, unsigned long window);
// The screen's root window: what the screen shows, whoever draws it.
unsigned long ScreenRoot(_XDisplay* display);
// The root window of the server's screen of this number.
unsigned long ScreenRoot(_XDisplay* display, int screen);
// True while a compositing manager holds the screen.
bool ScreenIsComposited(_XDisplay* display);
// True while the window exists, whoever made it.
bool WindowExists(_XDisplay* display, unsigned long window);
void DestroyWindow(_XDisplay* display, unsigned long window);
// Asks the window manager to close a window, as its close button and Alt+F4
// do, through the desktop's protocol for it (_NET_CLOSE_WINDOW).
void AskTheWindowManagerToClose(_XDisplay* display, unsigned long window);
void UnmapWindow(_XDisplay* display, unsigned long window);
void MapWindow(_XDisplay* display, unsigned long window);
// Puts a window below all its siblings.
void LowerWindow(_XDisplay* display, unsigned long window);
// The server's clients that hold shared memory segments and no window, by
// their resource bases: a program's connections for frames alone.
std::vector<unsigned long> ClientsWithSharedMemoryAlone(_XDisplay* display);
// Ends a client's connection by the base of its resources, as xkill does.
void KillClient(_XDisplay* display, unsigned long resourceBase);
// Holds the whole server for this connection alone, as a client that grabs it does, or lets it go.
void GrabServer(_XDisplay* display);
void UngrabServer(_XDisplay* display);

// The shared memory segments in the system that this process created, by
// their ids: none may stay once the process and its connections are gone.
std::vector<int> SharedMemoryCreatedBy(int pid);

