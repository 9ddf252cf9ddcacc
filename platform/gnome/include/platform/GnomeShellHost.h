#pragma once

#include "platform/SaverScreen.h"

#include <string>
#include <vector>

// GNOME Shell offers clients no layer shell: there the background and the
// overlay are the program's ordinary windows, which the shell's extension
// (shipped with the program, enabled by the user) keeps below every window
// or over all of them. The extension starts the program itself, so that
// the shell knows the windows for its own, and hands it this process's
// standard error; this process waits while it runs.

// The extension's name, as the user enables it.
constexpr char GnomeShellExtension[] = "metaballs-desktop@metaballs";

// What the extension is to show.
enum class THostedKind { Background, Overlay };

// True in the program the extension started, which shows the hosted windows.
bool HostedByGnomeShell();

// True where GNOME Shell runs the session this process's session bus serves.
bool GnomeShellRuns();

// Closes GNOME Shell's overview where it is open, as the overlay starts:
// the shell holds the keyboard while it shows, and its search would take
// the overlay's first key. Nothing where GNOME Shell does not run.
void CloseGnomeOverview();

// Has the extension start this program again with the arguments given, to
// show the kind given, and waits until it ends: its status, which is this
// process's, and nothing to say (it said what it had to itself). Where the
// extension is not enabled, or refuses (an overlay while the screen is
// locked), or the shell goes, status 1 and why.
TSaverScreenOpening RunHostedByGnomeShell(THostedKind kind, const std::vector<std::string>& arguments);
