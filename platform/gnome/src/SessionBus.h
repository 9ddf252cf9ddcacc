#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <string>

// The session bus, its messages and matches, each freed with its owner.
struct TBusClose {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using TBus = std::unique_ptr<sd_bus, TBusClose>;
struct TMessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using TMessage = std::unique_ptr<sd_bus_message, TMessageUnref>;
struct TSlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using TSlot = std::unique_ptr<sd_bus_slot, TSlotUnref>;

// An error's name and text, freed with it.
struct TBusError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    TBusError() = default;
    TBusError(const TBusError&) = delete;
    TBusError& operator=(const TBusError&) = delete;
    ~TBusError() { sd_bus_error_free(&error); }
    std::string Text() const { return error.message != nullptr ? error.message : "no answer"; }
};

// This process's session bus, or none.
TBus OpenSessionBus();

// A yes or no a service answers to a method, its arguments of the
// signature given; no where the service is absent or answers otherwise.
template <class... Arguments>
bool AskYesOrNo(sd_bus* bus, const char* service, const char* path, const char* interface, const char* method, const char* signature,
                Arguments... arguments)
{
    TBusError error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus, service, path, interface, method, &error.error, &reply, signature, arguments...) < 0) return false;
    const TMessage answered(reply);
    int yes = 0;
    return sd_bus_message_read(reply, "b", &yes) >= 0 && yes != 0;
}

// Handles the bus's messages until the condition holds; false when the
// connection broke first.
template <class Condition>
bool ProcessUntil(sd_bus* bus, Condition condition)
{
    while (!condition()) {
        const int processed = sd_bus_process(bus, nullptr);
        if (processed < 0) return false;
        if (processed == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) return false;
    }
    return true;
}
