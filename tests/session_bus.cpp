#include "session_bus.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace std::chrono_literals;

SessionBus::SessionBus()
{
    char dir[] = "/tmp/metaballs-desktop-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("cannot make the session's directory");
    dir_ = dir;
    std::filesystem::create_directory(dir_ + "/home");
    // The services it starts (dconf's, which keeps the settings) live in the same home.
    bus_.emplace(Command({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + dir_ + "/bus"}), -1, dir_ + "/bus.log");
    for (int attempt = 0; attempt < 1000 && bus_->Running() && !std::filesystem::exists(dir_ + "/bus"); ++attempt) Pause(10ms);
    if (!std::filesystem::exists(dir_ + "/bus")) throw std::runtime_error("dbus-daemon did not start: " + FileText(dir_ + "/bus.log"));
}

SessionBus::~SessionBus()
{
    // The bus's services end with it; Plasma's shell starts KIO workers
    // that detach themselves, and would hold the test's output open.
    bus_.reset();
    EndProcessesWith("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_ + "/bus");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> SessionBus::Command(const std::vector<std::string>& command) const
{
    std::vector<std::string> line{"env", "HOME=" + dir_ + "/home", "XDG_RUNTIME_DIR=" + dir_, "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_ + "/bus"};
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

std::string SessionBus::Shell(const std::string& command) const
{
    std::string line;
    for (const std::string& word : Command({})) line += word + " ";
    return line + command;
}
