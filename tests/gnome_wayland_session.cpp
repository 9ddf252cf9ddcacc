#include "gnome_wayland_session.h"

#include "wayland_session.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The shell's Wayland socket, in the session's private runtime directory,
// where no other compositor takes it.
constexpr char DisplayName[] = "wayland-gnome";
// A motion longer than any screen takes the pointer to its monitor's edge, wherever it was.
constexpr int BeyondTheScreen = 1 << 16;

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

} // namespace

GnomeWaylandSession::TSocket::~TSocket()
{
    if (fd >= 0) close(fd);
}

GnomeWaylandSession::GnomeWaylandSession(const TGnomeSetup& setup)
    : system_(bus_.Dir(), DISPLAY_MANAGER_PATH, "GDM")
{
    if (setup.monitors.empty()) throw std::invalid_argument("a session needs a monitor");
    const std::filesystem::path installed = bus_.Dir() + "/home/.local/share/gnome-shell/extensions";
    std::filesystem::create_directories(installed);
    for (const std::string& extension : setup.extensions)
        std::filesystem::copy(extension, installed / std::filesystem::path(extension).filename(), std::filesystem::copy_options::recursive);
    // GNOME's wallpaper, which its lock screen shows too, one colour,
    // whatever wallpaper the system has: what a window covers shows.
    RunCommand(bus_.Shell("gsettings set org.gnome.desktop.background picture-options none"));
    RunCommand(bus_.Shell("gsettings set org.gnome.desktop.background primary-color '#204a87'"));
    // No banners over the windows: the notification that the user is
    // root, where the tests run as root, would come over them at the start.
    RunCommand(bus_.Shell("gsettings set org.gnome.desktop.notifications show-banners false"));

    // The services the bus starts (gnome-extensions' own among them) are
    // clients of the shell, as a GNOME session's start tells its bus.
    RunCommand(bus_.Shell("dbus-update-activation-environment WAYLAND_DISPLAY=" + std::string(DisplayName)));
    // mutter takes its socket's name from the command line alone; without
    // --no-x11 it would start Xwayland on the first free X display.
    std::vector<std::string> command{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "DBUS_SYSTEM_BUS_ADDRESS=" + system_.Address(),
                                     "gnome-shell", "--headless", "--wayland", "--no-x11", "--wayland-display", DisplayName};
    int left = 0;
    for (const TGnomeSetup::TMonitor& monitor : setup.monitors) {
        command.insert(command.end(), {"--virtual-monitor", std::to_string(monitor.width) + "x" + std::to_string(monitor.height)});
        monitors_.push_back({left, 0, monitor.width, monitor.height});
        left += monitor.width;
    }
    shell_.emplace(bus_.Command(command), -1, bus_.Dir() + "/gnome-shell.log");
    if (!WaitUntil([&] { return OverviewActive() || !Running(); }, PictureTime) || !Running())
        throw std::runtime_error("GNOME Shell opens no overview:\n" + Log());

    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) throw std::runtime_error("cannot make the input tool's socket");
    input_.fd = ends[0];
    TSocket toolsEnd;
    toolsEnd.fd = ends[1];
    const std::string inputLog = bus_.Dir() + "/gnome_input.log";
    inputTool_.emplace(bus_.Command({"/usr/bin/python3", "-B", GNOME_INPUT_PATH, std::to_string(toolsEnd.fd)}), toolsEnd.fd, inputLog);
    if (!WaitUntilReady(*inputTool_, inputLog)) throw std::runtime_error("mutter's remote desktop gives no input:\n" + FileText(inputLog));

    // A key while the overview still opens finds none to close.
    const auto closed = [&] { return Key("Escape") && WaitUntil([&] { return !OverviewActive(); }, 500ms); };
    if (!WaitUntil(closed, PictureTime)) throw std::runtime_error("GNOME Shell's overview stays open:\n" + Log());
    // The pointer comes with its first motion, before any client that would
    // see it come. It starts on the primary monitor, and rests in that
    // monitor's bottom right corner, away from the hot corner at the top
    // left and from where windows open.
    if (!Input("motion " + std::to_string(BeyondTheScreen) + " " + std::to_string(BeyondTheScreen)))
        throw std::runtime_error("mutter's remote desktop moves no pointer");
    pointerX_ = monitors_.front().width - 1;
    pointerY_ = monitors_.front().height - 1;
}

std::vector<std::string> GnomeWaylandSession::Environment() const
{
    std::vector<std::string> environment = bus_.Command({"WAYLAND_DISPLAY=" + std::string(DisplayName)});
    environment.insert(environment.begin() + 1, {"-u", "DISPLAY"});
    return environment;
}

std::string GnomeWaylandSession::Shell(const std::string& command) const
{
    std::string line;
    for (const std::string& word : Environment()) line += Quoted(word) + " ";
    return RunCommand(line + command);
}

Shot GnomeWaylandSession::Grab() const
{
    const std::string file = bus_.Dir() + "/screen.ppm";
    Shell("/usr/bin/python3 -B " + Quoted(GNOME_SHELL_QUERY_PATH) + " screenshot " + Quoted(file) + " 2>/dev/null");
    Shot shot = ReadPpm(file);
    std::remove(file.c_str());
    return shot;
}

std::vector<GnomeWaylandSession::TWindow> GnomeWaylandSession::Windows() const
{
    std::vector<TWindow> windows;
    std::istringstream lines(Shell("/usr/bin/python3 -B " + Quoted(GNOME_SHELL_QUERY_PATH) + " windows 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        TWindow window;
        std::string focused, hidden, width, height;
        if (!std::getline(fields, window.appId, '\t') || !std::getline(fields, focused, '\t') || !std::getline(fields, hidden, '\t') ||
            !std::getline(fields, width, '\t') || !std::getline(fields, height, '\t'))
            continue;
        std::getline(fields, window.title);
        window.focused = focused == "1";
        window.hidden = hidden == "1";
        window.width = std::stoi(width);
        window.height = std::stoi(height);
        windows.push_back(window);
    }
    return windows;
}

bool GnomeWaylandSession::Key(const std::string& name) const { return Input("key " + name); }

bool GnomeWaylandSession::MoveTo(int x, int y) const
{
    // A relative motion, which needs no screen cast stream as an absolute one does.
    if (!Input("motion " + std::to_string(x - pointerX_) + " " + std::to_string(y - pointerY_))) return false;
    pointerX_ = x;
    pointerY_ = y;
    return true;
}

bool GnomeWaylandSession::Click(int button) const { return Input("button " + std::to_string(button)); }

bool GnomeWaylandSession::Input(const std::string& command) const
{
    const std::string line = command + "\n";
    if (send(input_.fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return false;
    // The answer is one short line, read as it comes.
    std::string answer;
    constexpr int AnswerTimeMs = std::chrono::milliseconds(PictureTime).count();
    for (pollfd readable{input_.fd, POLLIN, 0}; poll(&readable, 1, AnswerTimeMs) == 1;) {
        char c = 0;
        if (read(input_.fd, &c, 1) != 1) return false;
        if (c == '\n') return answer == "done";
        answer += c;
    }
    return false;
}

GnomeWaylandSession::AddedMonitor::AddedMonitor(const GnomeWaylandSession& session, int width, int height)
{
    const std::string dir = session.bus_.Dir();
    if (!session.pipewire_) {
        session.pipewire_.emplace(session.bus_.Command({"pipewire"}), -1, dir + "/pipewire.log");
        if (!WaitUntil([&] { return std::filesystem::exists(dir + "/pipewire-0") || !session.pipewire_->Running(); }, PictureTime) ||
            !session.pipewire_->Running())
            throw std::runtime_error("PipeWire does not start:\n" + FileText(dir + "/pipewire.log"));
    }
    std::string log = dir + "/gnome_monitor-XXXXXX";
    const int fd = mkstemp(log.data());
    if (fd < 0) throw std::runtime_error("cannot make the monitor tool's log");
    close(fd);
    tool_.emplace(session.bus_.Command({"/usr/bin/python3", "-B", GNOME_MONITOR_PATH, std::to_string(width), std::to_string(height)}), -1,
                  log);
    const bool ready = WaitUntilReady(*tool_, log);
    std::istringstream said(FileText(log));
    std::string word;
    if (!ready || !(said >> word >> place_.left >> place_.top) || word != "ready")
        throw std::runtime_error("mutter adds no monitor:\n" + FileText(log));
    place_.width = width;
    place_.height = height;
}

GnomeWaylandSession::AddedMonitor::~AddedMonitor()
{
    // The tool ends mutter's session, which removes the monitor, before it ends.
    kill(tool_->Pid(), SIGTERM);
    tool_->WaitExit(EndingTime);
}

bool GnomeWaylandSession::OverviewActive() const
{
    return Shell("gdbus call --session --timeout 10 -d org.gnome.Shell -o /org/gnome/Shell -m org.freedesktop.DBus.Properties.Get "
                 "org.gnome.Shell OverviewActive 2>&1") == "(<true>,)\n";
}

std::string GnomeWaylandSession::ScreenSaver(const std::string& method) const
{
    return Shell("gdbus call --session --timeout 10 -d org.gnome.ScreenSaver -o /org/gnome/ScreenSaver -m org.gnome.ScreenSaver." +
                 method + " 2>&1");
}

std::string GnomeWaylandSession::Extensions(const std::string& arguments) const { return Shell("gnome-extensions " + arguments + " 2>&1"); }

bool GnomeWaylandSession::EnableExtension(const std::string& uuid) const { return Extensions("enable " + Quoted(uuid)).empty(); }

std::string GnomeWaylandSession::ExtensionState(const std::string& uuid) const
{
    constexpr char Field[] = "State: ";
    std::istringstream lines(Extensions("info " + Quoted(uuid)));
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find(Field); at != std::string::npos) return line.substr(at + sizeof Field - 1);
    return {};
}

std::string GnomeWaylandSession::Log() const { return FileText(bus_.Dir() + "/gnome-shell.log"); }
