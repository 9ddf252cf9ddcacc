#!/usr/bin/python3
"""Adds a monitor of the given size to the headless GNOME Shell on the
session bus (DBUS_SESSION_BUS_ADDRESS) for as long as it runs, by mutter's
screen cast service: a virtual stream is a monitor of mutter's own, made
once a consumer has agreed the stream's size with it, and gone with the
stream's session. This is that consumer, on the PipeWire daemon of the
session's XDG_RUNTIME_DIR; with no session manager there to link streams,
it links its own to mutter's.
It says "ready X Y" on standard error once the shell has laid the monitor
out, X,Y being its top left corner on the screen, and removes the monitor
when SIGTERM ends it. The shell would remove it too where this ended
otherwise, with a warning.
Usage: gnome_monitor.py WIDTH HEIGHT"""
import json
import os
import signal
import subprocess
import sys
import threading
import time

import gi
gi.require_version("Gst", "1.0")
from gi.repository import Gio, GLib, Gst

SERVICE = "org.gnome.Mutter.ScreenCast"
SESSION = SERVICE + ".Session"
STREAM = SERVICE + ".Stream"
DISPLAY_CONFIG = "org.gnome.Mutter.DisplayConfig"
TIMEOUT_S = 10


def call(connection, service, path, interface, method, parameters=None, reply=None):
    result = connection.call_sync(service, path, interface, method, parameters, GLib.VariantType(reply) if reply else None,
                                  Gio.DBusCallFlags.NONE, TIMEOUT_S * 1000, None)
    return result.unpack() if result else None


def monitors(connection):
    """The logical monitors' top left corners, by the connectors on them."""
    state = call(connection, DISPLAY_CONFIG, "/org/gnome/Mutter/DisplayConfig", DISPLAY_CONFIG, "GetCurrentState", None,
                 "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})")
    return {connector: (x, y) for x, y, _, _, _, on, _ in state[2] for connector, _, _, _ in on}


def pipewire_objects():
    """PipeWire's objects, as pw-dump tells them: (type, number, properties)."""
    dump = subprocess.run(["pw-dump"], capture_output=True, text=True, timeout=TIMEOUT_S).stdout
    return [(entry.get("type"), entry["id"], (entry.get("info") or {}).get("props") or {}) for entry in json.loads(dump or "[]")]


def link(output_node, input_name):
    """Links the port of mutter's stream to that of the consumer's, once both are there."""
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        objects = pipewire_objects()
        nodes = [number for kind, number, properties in objects
                 if kind == "PipeWire:Interface:Node" and properties.get("node.name") == input_name]
        ports = {(properties.get("node.id"), properties.get("port.direction")): number
                 for kind, number, properties in objects if kind == "PipeWire:Interface:Port"}
        if nodes and (output_node, "out") in ports and (nodes[0], "in") in ports:
            subprocess.run(["pw-link", str(ports[(output_node, "out")]), str(ports[(nodes[0], "in")])], timeout=TIMEOUT_S)
            return
        time.sleep(0.05)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height = int(sys.argv[1]), int(sys.argv[2])
    Gst.init(None)
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    before = monitors(connection)
    session = call(connection, SERVICE, "/org/gnome/Mutter/ScreenCast", SERVICE, "CreateSession",
                   GLib.Variant("(a{sv})", ({},)), "(o)")[0]
    # A monitor of the platform's, as a real one, not a screen being shared.
    stream = call(connection, SERVICE, session, SESSION, "RecordVirtual",
                  GLib.Variant("(a{sv})", ({"is-platform": GLib.Variant("b", True)},)), "(o)")[0]
    loop = GLib.MainLoop()
    node = []

    def added(connection, sender, path, interface, name, parameters):
        node.append(parameters.unpack()[0])
        loop.quit()

    connection.signal_subscribe(SERVICE, STREAM, "PipeWireStreamAdded", stream, None, Gio.DBusSignalFlags.NONE, added)
    call(connection, SERVICE, session, SESSION, "Start")
    GLib.timeout_add_seconds(TIMEOUT_S, loop.quit)
    loop.run()
    if not node:
        sys.exit("mutter's stream does not come")

    name = "metaballs-monitor-%d" % os.getpid()
    pipeline = Gst.parse_launch("pipewiresrc path=%d stream-properties=props,node.name=%s ! video/x-raw,width=%d,height=%d ! fakesink"
                                % (node[0], name, width, height))
    # Setting its state returns only once its stream is linked.
    threading.Thread(target=link, args=(node[0], name), daemon=True).start()
    pipeline.set_state(Gst.State.PLAYING)
    deadline = time.monotonic() + TIMEOUT_S
    while not (new := [place for connector, place in monitors(connection).items() if connector not in before]):
        if time.monotonic() > deadline:
            sys.exit("mutter makes no monitor of its stream")
        time.sleep(0.05)
    print("ready %d %d" % new[0], file=sys.stderr, flush=True)

    ended = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, ended.quit)
    ended.run()
    pipeline.set_state(Gst.State.NULL)
    call(connection, SERVICE, session, SESSION, "Stop")


main()
