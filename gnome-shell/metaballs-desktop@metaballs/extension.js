// Hosts the metaballs viewers' desktop background and overlay. GNOME Shell
// offers Wayland clients no layer below or above the windows, so a viewer
// asked for one asks this extension over the session bus instead; the
// extension starts the viewer's program again as a client of its own
// (Meta.WaylandClient), so that it knows which windows are the background's
// or the overlay's, and keeps them there: one ordinary window per monitor,
// titled with the monitor's connector.
//
// The background's windows are on every workspace, out of the window list,
// below every other window, never focused; their surfaces take no input, so
// clicks reach the desktop. The overlay's windows are full screen, each on
// its monitor, over the top bar, with the focus (the program closes the
// overview first, so that the first key reaches the overlay, which ends).
// No overlay starts while the screen is locked, and the lock screen always
// shows above client windows.
//
// The extension stays enabled while the screen is locked (its session
// modes name the unlock dialog), so that the background's program goes on
// across the lock; the shell hides its windows meanwhile, and asks them for
// no frames.
//
// The program started is the caller's own executable, with the arguments
// it gives; it writes its messages on the standard error the caller hands
// over, ends when the caller does, and the caller hears its end status.
'use strict';

const { Gio, GLib, Meta } = imports.gi;
const Main = imports.ui.main;

const PATH = '/org/metaballs/Desktop';
const INTERFACE_NAME = 'org.metaballs.Desktop';
const INTERFACE = `<node>
  <interface name="${INTERFACE_NAME}">
    <method name="Start">
      <arg type="s" name="kind" direction="in"/>
      <arg type="as" name="arguments" direction="in"/>
      <arg type="h" name="messages" direction="in"/>
      <arg type="u" name="pid" direction="out"/>
    </method>
    <signal name="Ended">
      <arg type="u" name="pid"/>
      <arg type="i" name="status"/>
    </signal>
  </interface>
</node>`;
// The variable that tells the program it is hosted here.
const HOSTED_VARIABLE = 'METABALLS_HOSTED_BY';
const KINDS = ['background', 'overlay'];
const SIGTERM = 15;

// One program started for a caller, and its windows.
class Hosted {
    constructor(kind, client, subprocess) {
        this.kind = kind;
        this.client = client;
        this.subprocess = subprocess;
        this.windows = new Set();
    }
}

class MetaballsDesktop {
    enable() {
        this._hosted = new Set();
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, PATH);
        this._signals = [
            [global.display, global.display.connect('window-created', (display, window) => this._adopt(window))],
            [global.display, global.display.connect('restacked', () => this._keepBackgroundLowest())],
            [global.display, global.display.connect('notify::focus-window', () => this._passFocusOn())],
            [Main.layoutManager, Main.layoutManager.connect('monitors-changed', () => this._placeAll())],
        ];
    }

    disable() {
        for (const [object, id] of this._signals)
            object.disconnect(id);
        this._object.unexport();
        for (const hosted of this._hosted)
            hosted.subprocess.send_signal(SIGTERM);
        this._hosted = null;
    }

    // The D-Bus method: starts the caller's program hosted, and answers its process id.
    StartAsync([kind, args, messagesIndex], invocation) {
        if (!KINDS.includes(kind)) {
            invocation.return_dbus_error('org.freedesktop.DBus.Error.InvalidArgs', `no such kind: ${kind}`);
            return;
        }
        if (kind === 'overlay' && Main.sessionMode.isLocked) {
            invocation.return_dbus_error(`${INTERFACE_NAME}.Error.Locked`, 'the screen is locked');
            return;
        }
        const caller = invocation.get_sender();
        const messages = invocation.get_message().get_unix_fd_list()?.get(messagesIndex) ?? -1;
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'GetConnectionUnixProcessID', new GLib.Variant('(s)', [caller]), new GLib.VariantType('(u)'),
            Gio.DBusCallFlags.NONE, -1, null, (connection, result) => {
                // The standard error handed over is this method's until _start takes it.
                let taken = false;
                try {
                    const [callerPid] = connection.call_finish(result).deepUnpack();
                    const program = GLib.file_read_link(`/proc/${callerPid}/exe`);
                    taken = true;
                    const pid = this._start(kind, program, args, messages, caller);
                    invocation.return_value(new GLib.Variant('(u)', [pid]));
                } catch (e) {
                    if (!taken && messages >= 0)
                        GLib.close(messages);
                    invocation.return_dbus_error(`${INTERFACE_NAME}.Error.Failed`, e.message);
                }
            });
    }

    _start(kind, program, args, messages, caller) {
        const launcher = new Gio.SubprocessLauncher({ flags: Gio.SubprocessFlags.NONE });
        launcher.setenv(HOSTED_VARIABLE, 'gnome-shell', true);
        if (messages >= 0)
            launcher.take_stderr_fd(messages);
        let client, subprocess;
        try {
            client = Meta.WaylandClient.new(launcher);
            subprocess = client.spawnv(global.display, [program, ...args]);
        } finally {
            // The program's ends of its Wayland socket and of the caller's
            // standard error, which the launcher would hold until it is
            // collected: held, the shell would not see the program's
            // connection end with it, and would show its last frames.
            launcher.close();
        }
        const pid = Number(subprocess.get_identifier());
        const hosted = new Hosted(kind, client, subprocess);
        this._hosted.add(hosted);
        // The program lives no longer than its caller.
        const watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, caller, Gio.BusNameWatcherFlags.NONE,
            null, () => subprocess.send_signal(SIGTERM));
        subprocess.wait_async(null, (process, result) => {
            process.wait_finish(result);
            Gio.bus_unwatch_name(watch);
            this._hosted?.delete(hosted);
            const status = process.get_if_exited() ? process.get_exit_status() : 128 + process.get_term_sig();
            Gio.DBus.session.emit_signal(caller, PATH, INTERFACE_NAME, 'Ended', new GLib.Variant('(ui)', [pid, status]));
        });
        return pid;
    }

    _hostedOf(window) {
        for (const hosted of this._hosted ?? []) {
            if (hosted.client.owns_window(window))
                return hosted;
        }
        return null;
    }

    _adopt(window) {
        const hosted = this._hostedOf(window);
        if (!hosted)
            return;
        hosted.windows.add(window);
        hosted.client.hide_from_window_list(window);
        window.connect('unmanaged', () => hosted.windows.delete(window));
        if (hosted.kind === 'background') {
            window.stick();
            window.connect('notify::title', () => this._place(window));
            window.connect('shown', () => this._place(window));
        }
    }

    _backgroundWindows() {
        const windows = [];
        for (const hosted of this._hosted ?? []) {
            if (hosted.kind === 'background')
                windows.push(...hosted.windows);
        }
        return windows;
    }

    // On the monitor its title names, over all of it that the shell gives.
    _place(window) {
        const monitor = global.backend.get_monitor_manager().get_monitor_for_connector(window.get_title() ?? '');
        if (monitor < 0)
            return;
        const area = global.display.get_monitor_geometry(monitor);
        window.move_resize_frame(false, area.x, area.y, area.width, area.height);
        this._keepBackgroundLowest();
    }

    _placeAll() {
        for (const window of this._backgroundWindows())
            this._place(window);
    }

    // Below every other window of its layer: lowered whenever one is below it.
    _keepBackgroundLowest() {
        const ours = this._backgroundWindows();
        if (ours.length === 0)
            return;
        const stack = global.display.sort_windows_by_stacking(global.display.list_all_windows())
            .filter(window => window.get_layer() === Meta.StackLayer.NORMAL);
        const lowest = stack.slice(0, ours.length);
        for (const window of ours) {
            if (!lowest.includes(window))
                window.lower();
        }
    }

    // The background takes no focus: it goes back to the window that had
    // it, where that is on this workspace (activated elsewhere, it would
    // switch the workspace back), or else nowhere.
    _passFocusOn() {
        const focused = global.display.focus_window;
        if (!focused || !this._backgroundWindows().includes(focused)) {
            this._lastFocused = focused;
            return;
        }
        const time = global.get_current_time();
        const workspace = global.workspace_manager.get_active_workspace();
        const last = this._lastFocused;
        if (last && last.get_compositor_private() && !last.minimized && last.located_on_workspace(workspace))
            last.activate(time);
        else
            global.display.unset_input_focus(time);
    }
}

function init() {
    return new MetaballsDesktop();
}
