/*
 * Starts the saver through an object on GNOME Shell's session bus connection, then blocks until
 * the started process is reported ended or the shell leaves the bus. The run subscribes to two
 * signals first, sends the start call second and pumps the bus last; the signal handlers share one
 * Waiting record with that loop. No path yields a screen: the result carries a text and an exit
 * status. Two separate queries tell whether this process was itself started by the extension, and
 * whether the shell is on the bus.
 */
#include "GnomeShellHost.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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

struct BusClose {
    // Flushing first sends out messages still queued, which closing alone would drop.
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;
// An error's name and text, freed with it.
struct Error {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    Error() = default;
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    ~Error() { sd_bus_error_free(&error); }
};

// Opens a connection of its own for each caller, who closes it by dropping the pointer; null when
// the bus cannot be reached.
Bus SessionBus()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return nullptr;
    return Bus(bus);
}

const char* KindOf(TWaylandLayer layer) { return layer == TWaylandLayer::Background ? "background" : "overlay"; }
std::string WhatOf(TWaylandLayer layer) { return layer == TWaylandLayer::Background ? "desktop's background" : "overlay"; }

// What the wait for the program's end heard.
struct Waiting {
    // Filled from the reply to Start; Ended compares each signal's pid with it.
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
    // The signal is broadcast for each program the extension ends, so one with another pid is
    // passed over: waiting for 812, an end of 790 changes nothing.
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
    // The match lets through owner changes of every bus name, hence the comparison. An empty new
    // owner means that the name was given up or its connection dropped.
    if (std::strcmp(name, ShellService) == 0 && *after == '\0') static_cast<Waiting*>(data)->shellGone = true;
    return 0;
}

} // namespace

bool HostedByGnomeShell()
{
    const char* hosted = std::getenv(HostedVariable);
    return hosted != nullptr && std::strcmp(hosted, HostedValue) == 0;
}

// Asks the bus daemon rather than the shell, so a busy shell cannot delay the answer. Any failure
// counts as not running.
bool GnomeShellRuns()
{
    const Bus bus = SessionBus();
    if (!bus) return false;
    Error error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           &error.error, &reply, "s", ShellService) < 0)
        return false;
    const Message owned(reply);
    // sd-bus writes a boolean as an int; a bool here would be overrun.
    int has = 0;
    return sd_bus_message_read(reply, "b", &has) >= 0 && has != 0;
}

// Blocks for the whole life of the hosted program. Bus and Waiting are declared before the slots,
// so the slots are released first and no handler outlives the data it points to.
TSaverScreenOpening RunHostedByGnomeShell(TWaylandLayer layer, const std::vector<std::string>& arguments)
{
    const Bus bus = SessionBus();
    if (!bus) return {nullptr, "cannot connect to the session bus, on which GNOME Shell's extension is asked", 1};
    Waiting waiting;
    // Listened for before the start, which may end at once.
    sd_bus_slot* endedSlot = nullptr;
    sd_bus_slot* ownerSlot = nullptr;
    if (sd_bus_match_signal(bus.get(), &endedSlot, ShellService, HostPath, HostInterface, "Ended", Ended, &waiting) < 0 ||
        sd_bus_match_signal(bus.get(), &ownerSlot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameOwnerChanged", OwnerChanged, &waiting) < 0)
        return {nullptr, "cannot listen on the session bus", 1};
    const Slot endedMatch(endedSlot);
    const Slot ownerMatch(ownerSlot);

    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &call, ShellService, HostPath, HostInterface, "Start") < 0)
        return {nullptr, "cannot ask GNOME Shell's extension", 1};
    const Message start(call);
    // Borrows the strings of arguments, and ends with the null that marks the end of a string
    // vector.
    std::vector<const char*> words;
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    words.push_back(nullptr);
    // Standard error goes with the call: the program the extension starts
    // says what it has to say where this one would.
    if (sd_bus_message_append(call, "s", KindOf(layer)) < 0 || sd_bus_message_append_strv(call, const_cast<char**>(words.data())) < 0 ||
        sd_bus_message_append(call, "h", STDERR_FILENO) < 0)
        return {nullptr, "cannot ask GNOME Shell's extension", 1};
    Error error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call(bus.get(), call, StartTime, &error.error, &reply) < 0) {
        // These errors mean that the shell answered but exports no such object; others, such as a
        // timeout, take the general text below.
        const bool absent = sd_bus_error_has_names(&error.error, SD_BUS_ERROR_UNKNOWN_OBJECT, SD_BUS_ERROR_UNKNOWN_METHOD,
                                                   SD_BUS_ERROR_UNKNOWN_INTERFACE);
        if (absent)
            return {nullptr,
                    "GNOME Shell offers no layer shell: there the " + WhatOf(layer) + " is shown by the shell's extension " +
                        GnomeShellExtension + ", which is not enabled; enable it with: gnome-extensions enable " + GnomeShellExtension,
                    1};
        return {nullptr, std::string("GNOME Shell's extension did not start the ") + WhatOf(layer) + ": " +
                             (error.error.message != nullptr ? error.error.message : "no answer"),
                1};
    }
    const Message started(reply);
    // An Ended signal that arrived during the call is still queued, as handlers run only from
    // sd_bus_process; the pid is therefore set before any comparison.
    if (sd_bus_message_read(reply, "u", &waiting.pid) < 0) return {nullptr, "GNOME Shell's extension answered out of turn", 1};

    while (!waiting.ended && !waiting.shellGone) {
        const int processed = sd_bus_process(bus.get(), nullptr);
        if (processed < 0) return {nullptr, "the session bus broke the connection", 1};
        // More messages may already be read in; sleeping is right only once nothing is left to
        // process.
        if (processed > 0) continue;
        if (sd_bus_wait(bus.get(), UINT64_MAX) < 0) return {nullptr, "the session bus broke the connection", 1};
    }
    if (!waiting.ended) return {nullptr, "GNOME Shell has gone, and the " + WhatOf(layer) + " with it", 1};
    // The program ran: no text, and its own exit status is passed on.
    return {nullptr, {}, waiting.status};
}
