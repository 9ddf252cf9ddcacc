/*
 * Starts a dbus-daemon, waits for its socket file, and only then starts the script that connects
 * to it; a failed wait at either step throws.
 */
#include "system_bus.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

SystemBus::SystemBus(const std::string& dir, const std::string& standIn, const std::string& name)
    : socket_(dir + "/system_bus"), log_(dir + "/" + std::filesystem::path(standIn).stem().string() + ".log")
{
    bus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + Address()}, -1, dir + "/system_bus.log");
    if (!WaitUntil([&] { return std::filesystem::exists(socket_); }, PictureTime)) throw std::runtime_error("dbus-daemon did not start");
    // -B keeps Python from writing bytecode files beside the script.
    standIn_.emplace(std::vector<std::string>{"env", "DBUS_SYSTEM_BUS_ADDRESS=" + Address(), "/usr/bin/python3", "-B", standIn}, -1, log_);
    if (!WaitUntilReady(*standIn_, log_)) throw std::runtime_error("the stand-in for " + name + " does not serve:\n" + FileText(log_));
}

SystemBus::~SystemBus()
{
    // The script ends before its bus, so it does not lose its connection while running.
    standIn_.reset();
    bus_.reset();
}
