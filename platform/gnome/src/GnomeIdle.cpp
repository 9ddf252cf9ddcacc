/*
 * Has GNOME's idle monitor signal over the session bus when input has been absent for a set time,
 * and turns those signals into returns from Wait. Watch connects, subscribes to WatchFired and
 * only then adds the watch. Wait dispatches the bus's messages, among which Fired sets watchFired,
 * and checks the session's present state before it returns true. The callback holds a raw pointer
 * to the state, so the state must outlive the match.
 */
#include "platform/GnomeIdle.h"

#include "SessionBus.h"

#include <cstdint>

namespace {

constexpr char MonitorService[] = "org.gnome.Mutter.IdleMonitor";
constexpr char MonitorPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr char MonitorInterface[] = "org.gnome.Mutter.IdleMonitor";
// What the session manager is asked of: programs that inhibit idleness.
constexpr std::uint32_t InhibitingIdle = 8;
// What a user without GNOME is told.
constexpr char NotHere[] = ": --idle is GNOME's; elsewhere an idle manager starts the overlay";

} // namespace

struct TGnomeIdleState {
    TBus bus;
    // Declared after the bus and so destroyed before it: the match is released before the
    // connection is closed.
    TSlot fired;
    std::uint32_t watch = 0;
    std::uint64_t idleTime = 0; // milliseconds
    bool watchFired = false;
    std::string error;

    static int Fired(sd_bus_message* message, void* data, sd_bus_error*)
    {
        auto& state = *static_cast<TGnomeIdleState*>(data);
        std::uint32_t watch = 0;
        // A signal that carries another watch's id is ignored, and so is one that cannot be read.
        if (sd_bus_message_read(message, "u", &watch) >= 0 && watch == state.watch) state.watchFired = true;
        return 0;
    }

    // The session's time since its last input; 0 where not told.
    std::uint64_t IdleFor()
    {
        // A failed call or an unreadable reply gives 0, which Wait takes for recent input when the
        // idle time is positive.
        TBusError error;
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus.get(), MonitorService, MonitorPath, MonitorInterface, "GetIdletime", &error.error, &reply, "") < 0)
            return 0;
        const TMessage answered(reply);
        std::uint64_t idle = 0;
        return sd_bus_message_read(reply, "t", &idle) >= 0 ? idle : 0;
    }

    bool Locked()
    {
        return AskYesOrNo(bus.get(), "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "GetActive", "");
    }

    bool Inhibited()
    {
        return AskYesOrNo(bus.get(), "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager", "IsInhibited",
                          "u", InhibitingIdle);
    }
};

TGnomeIdle::TGnomeIdle() : state_(std::make_unique<TGnomeIdleState>()) {}

TGnomeIdle::~TGnomeIdle()
{
    // The id stays 0 until AddIdleWatch has answered, so an object dropped by a Watch that failed
    // before then asks for no removal.
    if (state_->bus && state_->watch != 0)
        sd_bus_call_method(state_->bus.get(), MonitorService, MonitorPath, MonitorInterface, "RemoveWatch", nullptr, nullptr, "u",
                           state_->watch);
}

TOpening<TGnomeIdle> TGnomeIdle::Watch(std::chrono::seconds idleTime)
{
    std::unique_ptr<TGnomeIdle> idle(new TGnomeIdle());
    TGnomeIdleState& state = *idle->state_;
    state.bus = OpenSessionBus();
    if (!state.bus) return {nullptr, std::string("cannot connect to the session bus, on which GNOME's idle monitor answers") + NotHere, 1};
    // The monitor counts in milliseconds: 300 seconds are kept as 300000.
    state.idleTime = static_cast<std::uint64_t>(std::chrono::milliseconds(idleTime).count());
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal(state.bus.get(), &slot, MonitorService, MonitorPath, MonitorInterface, "WatchFired", TGnomeIdleState::Fired,
                            &state) < 0)
        return {nullptr, "cannot listen on the session bus", 1};
    state.fired.reset(slot);
    TBusError error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(state.bus.get(), MonitorService, MonitorPath, MonitorInterface, "AddIdleWatch", &error.error, &reply, "t",
                           state.idleTime) < 0)
        return {nullptr, "no GNOME idle monitor answers on the session bus (" + error.Text() + ")" + NotHere, 1};
    const TMessage answered(reply);
    if (sd_bus_message_read(reply, "u", &state.watch) < 0) return {nullptr, "GNOME's idle monitor answered out of turn", 1};
    return {std::move(idle), {}, 0};
}

bool TGnomeIdle::Wait()
{
    TGnomeIdleState& state = *state_;
    // A signal that fails the checks below is used up, and the loop waits for another. With 300000
    // asked for, an idle time of 2000 fails.
    for (;;) {
        // Cleared before dispatching, so a signal still queued on the connection is handled within
        // ProcessUntil and counts.
        state.watchFired = false;
        if (!ProcessUntil(state.bus.get(), [&] { return state.watchFired; })) {
            state.error = "the session bus broke the connection";
            return false;
        }
        // A watch that fired while the overlay showed, before the input
        // that ended it, is no longer true.
        if (state.IdleFor() < state.idleTime || state.Locked() || state.Inhibited()) continue;
        return true;
    }
}

const std::string& TGnomeIdle::Error() const { return state_->error; }
