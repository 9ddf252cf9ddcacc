#pragma once

// The windows of an X server as the tests make, move and look at them, and
// its clients.
#include "area.h"

#include <chrono>
#include <string>
#include <vector>

// The X connection, kept opaque so that Xlib's macros stay out of the tests.
struct _XDisplay;

// Returns the first visible window with this exact title, or 0 after the timeout.
unsigned long FindWindow(const std::string& title, std::chrono::seconds timeout = std::chrono::seconds(10));

// Creates and shows a plain white window of this size at the top left, as a
// screensaver framework makes one, which no window manager frames; returns its
// id. Inside the parent window given, or else on the screen.
unsigned long CreatePlainWindow(_XDisplay* display, int width, int height, unsigned long parent = 0);
// Creates a plain white window of this size, as an ordinary program makes
// one, which the window manager frames, places and focuses; returns its id
// once the window manager has shown it.
unsigned long CreateOrdinaryWindow(_XDisplay* display, int width, int height);
// Creates and shows a plain white window in the window manager's hands, an
// application's ordinary window of this title, asking for the place and
// size given (the corner its frame takes); returns its id.
unsigned long CreateManagedWindow(_XDisplay* display, Area area, const std::string& title);
// Creates and shows a plain white window of this size at the top left,
// which no window manager frames, shaped to the one rectangle given: the
// rest of it is no part of the window. Returns its id.
unsigned long CreateShapedWindow(_XDisplay* display, int width, int height, Area shape);
// Creates and shows a 32-bit window with an alpha channel, as a compositing
// framework may make one, transparent until drawn in; returns its id, or 0
// when the server has no such visual.
unsigned long CreateArgbWindow(_XDisplay* display, int width, int height);
// Creates and shows a 24-bit window whose colours go through a colour map
// of its own (DirectColor), which no window manager frames; returns its id,
// or 0 when the server has no such visual.
unsigned long CreateDirectColourWindow(_XDisplay* display, int width, int height);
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
// True while another client holds the keyboard: this one cannot grab it.
// The look is a grab of a moment, which an overlay shown gives way to.
bool KeyboardHeld(_XDisplay* display);

// A small window of a program that fights for its place among the root's
// children, on a connection of its own: the top, raising itself whenever
// another covers it, or the bottom, lowering itself whenever another goes
// beneath it. Returns how often it had to, over the time given.
enum class TPlace { Top, Bottom };
int FightForPlace(TPlace place, std::chrono::milliseconds over);
// The screen's root window: what the screen shows, whoever draws it.
unsigned long ScreenRoot(_XDisplay* display);
// The root window of the server's screen of this number.
unsigned long ScreenRoot(_XDisplay* display, int screen);
// True while a compositing manager holds the screen.
bool ScreenIsComposited(_XDisplay* display);
// True while the window exists, whoever made it.
bool WindowExists(_XDisplay* display, unsigned long window);
void DestroyWindow(_XDisplay* display, unsigned long window);
// Makes the root window name a window manager of this name, as a running
// one does (_NET_SUPPORTING_WM_CHECK naming a window of its _NET_WM_NAME),
// with no window manager running; the window it names names itself, or, as
// one left by a window manager that ended, does not. Returns that window.
enum class TCheckWindow { NamesItself, Stale };
unsigned long NameWindowManager(_XDisplay* display, const std::string& name, TCheckWindow check);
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
// How many connections the server has from the process with this id.
int ConnectionsOfProcess(_XDisplay* display, int pid);
// Ends a client's connection by the base of its resources, as xkill does.
void KillClient(_XDisplay* display, unsigned long resourceBase);
// Holds the whole server for this connection alone, as a client that grabs it does, or lets it go.
void GrabServer(_XDisplay* display);
void UngrabServer(_XDisplay* display);
