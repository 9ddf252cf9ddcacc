#!/usr/bin/python3
"""The part of GDM's D-Bus interface GNOME Shell asks for before it offers
to lock a session: the display manager's version, and the session's
registration. It owns org.gnome.DisplayManager on the bus given as
DBUS_SYSTEM_BUS_ADDRESS, a test's private one, and says "ready" on its
standard error once it does, then serves until it is ended (stand_in.py)."""
from gi.repository import Gio, GLib

import stand_in

SERVICE = "org.gnome.DisplayManager"
VERSION = "43.0"

INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.gnome.DisplayManager.Manager">
    <method name="RegisterSession"><arg type="a{sv}" direction="in"/></method>
    <property name="Version" type="s" access="read"/>
  </interface>
</node>""")


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterSession":
        invocation.return_value(None)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_property(connection, sender, path, interface, name):
    return GLib.Variant("s", VERSION) if name == "Version" else None


def on_bus(connection):
    connection.register_object("/org/gnome/DisplayManager/Manager",
                               INTERFACES.lookup_interface("org.gnome.DisplayManager.Manager"), on_call, on_property, None)


stand_in.serve(SERVICE, on_bus)
