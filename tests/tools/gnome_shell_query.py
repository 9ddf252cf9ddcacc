#!/usr/bin/python3
"""Asks the GNOME Shell on the session bus (DBUS_SESSION_BUS_ADDRESS) what
its own tools may ask: the shell serves these only to callers that own one
of a few names, and this owns the one it needs for the while.
  screenshot FILE  writes a picture of the whole screen, without the
                   pointer, to FILE as a binary PPM (P6, 8 bits a channel)
  windows          prints the ordinary windows, one a line: app id, has
                   the focus (1 or 0), hidden (1 or 0), width, height and
                   title, apart by tabs
Says why on standard error, and exits 1, where the shell does not answer."""
import os
import sys
import tempfile

import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib

# The names the shell's services take their callers by: GNOME's own
# screenshot tool, and GNOME's portal.
SCREENSHOT_CALLER = "org.gnome.Screenshot"
INTROSPECT_CALLER = "org.freedesktop.impl.portal.desktop.gnome"
TIMEOUT_MS = 10000


def own(connection, name):
    # Replies 1 (now the primary owner) or 4 (already the owner) mean it is ours.
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                                 GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)
    if reply.unpack()[0] not in (1, 4):
        sys.exit("cannot own " + name + " on the session bus")


def call(connection, service, method, parameters, reply):
    path = "/" + service.replace(".", "/")
    return connection.call_sync(service, path, service, method, parameters, GLib.VariantType(reply), Gio.DBusCallFlags.NONE,
                                TIMEOUT_MS, None).unpack()


def write_ppm(png, output):
    picture = GdkPixbuf.Pixbuf.new_from_file(png)
    if picture.get_bits_per_sample() != 8 or picture.get_colorspace() != GdkPixbuf.Colorspace.RGB:
        sys.exit("the picture is not 8-bit RGB")
    width, height, stride = picture.get_width(), picture.get_height(), picture.get_rowstride()
    channels = picture.get_n_channels()
    data = picture.get_pixels()
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * channels]
        start = y * width * 3
        for channel in range(3):
            rgb[start + channel:start + width * 3:3] = row[channel::channels]
    # Written whole under another name first: a reader never sees half a picture.
    partial = output + ".partial"
    with open(partial, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        out.write(rgb)
    os.replace(partial, output)


def screenshot(connection, output):
    own(connection, SCREENSHOT_CALLER)
    with tempfile.TemporaryDirectory() as scratch:
        png = os.path.join(scratch, "screen.png")
        success, written = call(connection, "org.gnome.Shell.Screenshot", "Screenshot", GLib.Variant("(bbs)", (False, False, png)),
                                "(bs)")
        if not success:
            sys.exit("the shell took no picture")
        write_ppm(written, output)


def windows(connection):
    own(connection, INTROSPECT_CALLER)
    for window in call(connection, "org.gnome.Shell.Introspect", "GetWindows", None, "(a{ta{sv}})")[0].values():
        print("\t".join([window.get("app-id", ""), str(int(window["has-focus"])), str(int(window["is-hidden"])),
                         str(window["width"]), str(window["height"]), window.get("title", "")]))


def main():
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    try:
        if len(sys.argv) == 3 and sys.argv[1] == "screenshot":
            screenshot(connection, sys.argv[2])
        elif len(sys.argv) == 2 and sys.argv[1] == "windows":
            windows(connection)
        else:
            sys.exit(__doc__)
    except GLib.Error as error:
        sys.exit(error.message)


main()
