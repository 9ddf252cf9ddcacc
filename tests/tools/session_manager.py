#!/usr/bin/python3
"""The part of GNOME's session manager that says whether a program inhibits
idleness (a video that plays): every IsInhibited answers yes. It owns
org.gnome.SessionManager on the bus given as DBUS_SYSTEM_BUS_ADDRESS, which
a test points at its session bus, and says "ready" on its standard error
once it does, then serves until it is ended (stand_in.py)."""
from gi.repository import Gio, GLib

import stand_in

SERVICE = "org.gnome.SessionManager"

INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.gnome.SessionManager">
    <method name="IsInhibited">
      <arg type="u" name="flags" direction="in"/>
      <arg type="b" name="is_inhibited" direction="out"/>
    </method>
  </interface>
</node>""")


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "IsInhibited":
        invocation.return_value(GLib.Variant("(b)", (True,)))
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_bus(connection):
    connection.register_object("/org/gnome/SessionManager", INTERFACES.lookup_interface(SERVICE), on_call, None, None)


stand_in.serve(SERVICE, on_bus)
