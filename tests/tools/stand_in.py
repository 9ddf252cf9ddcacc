"""What the tests' stand-ins for system services share: owning the
service's name on the bus DBUS_SYSTEM_BUS_ADDRESS gives (a test's private
one), saying "ready" on standard error once it is owned, as the tests'
SystemBus waits for, and serving until SIGTERM."""
import signal
import sys

from gi.repository import Gio, GLib


def serve(service, on_bus):
    """Owns the service's name, registering its objects with on_bus(connection)
    once connected, and serves until ended."""
    def on_name(connection, name):
        print("ready", file=sys.stderr, flush=True)

    def on_name_lost(connection, name):
        sys.exit("cannot own " + service + " on the bus")

    loop = GLib.MainLoop()
    Gio.bus_own_name(Gio.BusType.SYSTEM, service, Gio.BusNameOwnerFlags.NONE, lambda connection, name: on_bus(connection),
                     on_name, on_name_lost)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
