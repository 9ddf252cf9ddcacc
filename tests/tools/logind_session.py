#!/usr/bin/python3
"""The part of systemd-logind's D-Bus interface an idle manager of an X
session uses (xss-lock's): one session, whatever the caller, that takes the
idle hint. It owns org.freedesktop.login1 on the bus given as
DBUS_SYSTEM_BUS_ADDRESS, a test's private one, and says "ready" on its
standard error once it does, then serves until it is ended (stand_in.py)."""
from gi.repository import Gio, GLib

import stand_in

SERVICE = "org.freedesktop.login1"
SESSION_PATH = "/org/freedesktop/login1/session/test"

INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
    <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
    <signal name="PrepareForSleep"><arg type="b"/></signal>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <method name="SetIdleHint"><arg type="b" direction="in"/></method>
    <signal name="Lock"/>
    <signal name="Unlock"/>
  </interface>
</node>""")


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method in ("GetSession", "GetSessionByPID"):
        invocation.return_value(GLib.Variant("(o)", (SESSION_PATH,)))
    elif method == "SetIdleHint":
        invocation.return_value(None)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_bus(connection):
    connection.register_object("/org/freedesktop/login1", INTERFACES.lookup_interface("org.freedesktop.login1.Manager"),
                               on_call, None, None)
    connection.register_object(SESSION_PATH, INTERFACES.lookup_interface("org.freedesktop.login1.Session"),
                               on_call, None, None)


stand_in.serve(SERVICE, on_bus)
