/*
 * Runs the program's windows through GNOME Shell's extension, and stands in for the hosted program
 * until it ends. RunHostedByGnomeShell subscribes to two signals, calls the extension's Start
 * method, takes a process id from the reply, and then dispatches messages until Ended or
 * OwnerChanged marks the shared Waiting record. The other functions ask whether the shell runs,
 * whether this process is the hosted one, and for the overview to close; those that need the bus
 * open a connection of their own for the call.
 */
#include "platform/GnomeShellHost.h"

#include "SessionBus.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The extension's object, on the shell's own connection.
constexpr char ShellService[] = "org.gnome.Shell";
constexpr char HostPath[] = "/org/metaballs/Desktop";
constexpr char HostInterface[] = "org.metaballs.Desktop";
// The variable the extension sets in the program it starts, and its value.
constexpr char HostedVariable[] = "METABALLS_HOSTED_BY";
constexpr char HostedValue[] = "gnome-shell";
// How long the extension may take to start the program.
constexpr std::uint64_t StartTime = 10'000'000; // microseconds

// This word is sent to the extension as Start's first argument, so it is part of the protocol;
// WhatOf's words appear only in messages.
const char* KindOf(THostedKind kind) { return kind == THostedKind::Background ? "background" : "overlay"; }
std::string WhatOf(THostedKind kind) { return kind == THostedKind::Background ? "desktop's background" : "overlay"; }

// What the wait for the program's end heard.
struct Waiting {
    // Filled from Start's reply, before any signal is dispatched; Ended compares against it.
    std::uint32_t pid = 0;
    bool ended = false;
    std::int32_t status = 1;
    bool shellGone = false;
};

int Ended(sd_bus_message* message, void* data, sd_bus_error*)
{
    auto& waiting = *static_cast<Waiting*>(data);
    std::uint32_t pid = 0;
    std::int32_t status = 1;
    // Programs are told apart by process id: an end reported for another one leaves this wait
    // going.
    if (sd_bus_message_read(message, "ui", &pid, &status) < 0 || pid != waiting.pid) return 0;
    waiting.ended = true;
    waiting.status = status;
    return 0;
}

int OwnerChanged(sd_bus_message* message, void* data, sd_bus_error*)
{
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
    // The match covers every name on the bus, so the name is checked here. An empty new owner
    // means that the name was given up; a mere change of owner does not count.
    if (std::strcmp(name, ShellService) == 0 && *after == '\0') static_cast<Waiting*>(data)->shellGone = true;
    return 0;
}

} // namespace

bool HostedByGnomeShell()
{
    const char* hosted = std::getenv(HostedVariable);
    return hosted != nullptr && std::strcmp(hosted, HostedValue) == 0;
}

bool GnomeShellRuns()
{
    const TBus bus = OpenSessionBus();
    // The bus itself is asked who owns the name, so the shell need not answer. Without a
    // connection the answer is no.
    return bus && AskYesOrNo(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", "s",
                             ShellService);
}

void CloseGnomeOverview()
{
    const TBus bus = OpenSessionBus();
    if (!bus) return;
    sd_bus_set_property(bus.get(), ShellService, "/org/gnome/Shell", "org.gnome.Shell", "OverviewActive", nullptr, "b", 0);
}

TSaverScreenOpening RunHostedByGnomeShell(THostedKind kind, const std::vector<std::string>& arguments)
{
    const TBus bus = OpenSessionBus();
    if (!bus) return {nullptr, "cannot connect to the session bus, on which GNOME Shell's extension is asked", 1};
    // Declared before the slots, so it outlives the matches whose handlers write to it.
    Waiting waiting;
    // Listened for before the start, which may end at once.
    sd_bus_slot* endedSlot = nullptr;
    sd_bus_slot* ownerSlot = nullptr;
    if (sd_bus_match_signal(bus.get(), &endedSlot, ShellService, HostPath, HostInterface, "Ended", Ended, &waiting) < 0 ||
        sd_bus_match_signal(bus.get(), &ownerSlot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameOwnerChanged", OwnerChanged, &waiting) < 0)
        return {nullptr, "cannot listen on the session bus", 1};
    const TSlot endedMatch(endedSlot);
    const TSlot ownerMatch(ownerSlot);

    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &call, ShellService, HostPath, HostInterface, "Start") < 0)
        return {nullptr, "cannot ask GNOME Shell's extension", 1};
    const TMessage start(call);
    std::vector<const char*> words;
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    // The array is passed without a length, so a null pointer must end it: two arguments make
    // three entries.
    words.push_back(nullptr);
    // Standard error goes with the call: the program the extension starts
    // says what it has to say where this one would.
    if (sd_bus_message_append(call, "s", KindOf(kind)) < 0 || sd_bus_message_append_strv(call, const_cast<char**>(words.data())) < 0 ||
        sd_bus_message_append(call, "h", STDERR_FILENO) < 0)
        return {nullptr, "cannot ask GNOME Shell's extension", 1};
    TBusError error;
    sd_bus_message* reply = nullptr;
    // The time limit covers only the reply to Start; the wait for the program's end below has
    // none. An Ended signal that arrives before the reply stays queued until ProcessUntil, when
    // the id is known.
    if (sd_bus_call(bus.get(), call, StartTime, &error.error, &reply) < 0) {
        // These three errors mean that nothing serves the extension's object, hence the advice to
        // enable it; other errors are reported with their own text.
        if (sd_bus_error_has_names(&error.error, SD_BUS_ERROR_UNKNOWN_OBJECT, SD_BUS_ERROR_UNKNOWN_METHOD, SD_BUS_ERROR_UNKNOWN_INTERFACE))
            return {nullptr,
                    "GNOME Shell offers no layer shell: there the " + WhatOf(kind) + " is shown by the shell's extension " +
                        GnomeShellExtension + ", which is not enabled; enable it with: gnome-extensions enable " + GnomeShellExtension,
                    1};
        return {nullptr, "GNOME Shell's extension did not start the " + WhatOf(kind) + ": " + error.Text(), 1};
    }
    const TMessage started(reply);
    if (sd_bus_message_read(reply, "u", &waiting.pid) < 0) return {nullptr, "GNOME Shell's extension answered out of turn", 1};
    if (!ProcessUntil(bus.get(), [&] { return waiting.ended || waiting.shellGone; }))
        return {nullptr, "the session bus broke the connection", 1};
    // Where both were heard, the program's end wins and its status is returned.
    if (!waiting.ended) return {nullptr, "GNOME Shell has gone, and the " + WhatOf(kind) + " with it", 1};
    return {nullptr, {}, waiting.status};
}
