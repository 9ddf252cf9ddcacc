#pragma once

#include "child_process.h"

#include <optional>
#include <string>

// A system bus of a test's own, in the directory given, with a stand-in
// for a system service on it: a Python script of tests/tools/ that owns
// the service's name on the bus DBUS_SYSTEM_BUS_ADDRESS gives it and says
// "ready" on its standard error once it does. The bus takes the session
// bus's configuration: any client may own a name, and it starts no system
// service. Both end with it.
class SystemBus {
public:
    // Throws where the bus or the stand-in (named in the message) does not come.
    SystemBus(const std::string& dir, const std::string& standIn, const std::string& name);
    ~SystemBus();
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    std::string Address() const { return "unix:path=" + socket_; }

private:
    std::string socket_;
    std::string log_;
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> standIn_;
};
