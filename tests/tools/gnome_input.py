#!/usr/bin/python3
"""A keyboard and a pointer for the headless GNOME Shell on the session bus
(DBUS_SESSION_BUS_ADDRESS), by mutter's remote desktop service. It reads
commands, one a line, on the stream socket whose descriptor it is given
(on standard input without one), and answers each there (on standard
output) with "done" once the shell has it, or with "error: ..." where the
shell refused or the line is not one of these:
  key NAME       presses and lets go of a key (Escape, space, Return, Tab,
                 shift, super, or a single character), or of keys joined
                 by "+" (alt+Tab), pressed in order, let go in reverse
  press NAME     presses a key, and holds it
  release NAME   lets go of it
  motion DX DY   moves the pointer by so many pixels
  button N       clicks a button (1 left, 2 middle, 3 right)
It says "ready" on standard error once its session has started. The shell
makes its devices at the first event and ends the session when this ends:
one of these serves a whole test.
Usage: gnome_input.py [SOCKET_FD]"""
import socket
import sys

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = SERVICE + ".Session"

# X keysyms by name; a single character is its own (Latin-1's code point).
KEYSYMS = {"Escape": 0xFF1B, "space": 0x20, "Return": 0xFF0D, "Tab": 0xFF09, "BackSpace": 0xFF08, "shift": 0xFFE1, "ctrl": 0xFFE3,
           "alt": 0xFFE9, "super": 0xFFEB, "Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53, "Down": 0xFF54,
           "Page_Up": 0xFF55, "Page_Down": 0xFF56}
# Linux's codes of the buttons, as the service takes them.
BUTTONS = {"1": 0x110, "2": 0x112, "3": 0x111}


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and 0x20 < ord(name) < 0x100:
        return ord(name)
    raise ValueError("no such key: " + name)


class Session:
    def __init__(self, connection):
        self.connection = connection
        self.path = self.call("/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession", None, "(o)")[0]
        self.call(self.path, SESSION, "Start")

    def call(self, path, interface, method, parameters=None, reply=None):
        result = self.connection.call_sync(SERVICE, path, interface, method, parameters,
                                           GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 10000, None)
        return result.unpack() if result else None

    def notify(self, method, signature, *values):
        self.call(self.path, SESSION, method, GLib.Variant(signature, values))

    def run(self, words):
        if len(words) == 2 and words[0] in ("key", "press", "release"):
            syms = [keysym(name) for name in words[1].split("+")] if words[0] == "key" else [keysym(words[1])]
            if words[0] != "release":
                for sym in syms:
                    self.notify("NotifyKeyboardKeysym", "(ub)", sym, True)
            if words[0] != "press":
                for sym in reversed(syms):
                    self.notify("NotifyKeyboardKeysym", "(ub)", sym, False)
        elif len(words) == 3 and words[0] == "motion":
            self.notify("NotifyPointerMotionRelative", "(dd)", float(words[1]), float(words[2]))
        elif len(words) == 2 and words[0] == "button" and words[1] in BUTTONS:
            self.notify("NotifyPointerButton", "(ib)", BUTTONS[words[1]], True)
            self.notify("NotifyPointerButton", "(ib)", BUTTONS[words[1]], False)
        else:
            raise ValueError("not a command: " + " ".join(words))


def main():
    if len(sys.argv) == 2:
        stream = socket.socket(fileno=int(sys.argv[1])).makefile("rw", buffering=1)
        commands, answers = stream, stream
    else:
        commands, answers = sys.stdin, sys.stdout
    session = Session(Gio.bus_get_sync(Gio.BusType.SESSION, None))
    print("ready", file=sys.stderr, flush=True)
    for line in commands:
        words = line.split()
        if not words:
            continue
        try:
            session.run(words)
            print("done", file=answers, flush=True)
        except (ValueError, GLib.Error) as error:
            print("error:", error, file=answers, flush=True)


main()
