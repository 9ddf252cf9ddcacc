#include "wayland_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr char SocketName[] = "metaballs-wayland";

std::string MakeRuntimeDir(bool forOtherUser)
{
    char runtime[] = "/tmp/metaballs-wayland-XXXXXX";
    if (mkdtemp(runtime) == nullptr) throw std::runtime_error("cannot make a runtime directory");
    // The compositor's runtime directory must be its user's own.
    if (forOtherUser && chown(runtime, 65534, 65534) != 0) throw std::runtime_error("cannot give the runtime directory away");
    return runtime;
}

// The files under it, as the compositor's user made them, are removed as root or as that user alike.
void RemoveDir(const std::string& dir)
{
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// A compositor's command: as an unprivileged user of its own when the tests
// run as root (the runtime directory is that user's), in an environment of
// nothing but its home, runtime directory and the given variables. The
// parent-death signal is set again once the user is another: a test
// stopped by force takes its compositor with it.
std::vector<std::string> CompositorCommand(bool root, const std::string& runtimeDir, const std::vector<std::string>& rest)
{
    std::vector<std::string> command;
    if (root) command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--pdeathsig", "KILL", "--"};
    command.insert(command.end(), {"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + runtimeDir, "XDG_RUNTIME_DIR=" + runtimeDir});
    command.insert(command.end(), rest.begin(), rest.end());
    return command;
}

bool WaitForSocket(const std::string& path, const ChildProcess& compositor)
{
    for (int attempt = 0; attempt < 1000 && compositor.Running(); ++attempt) {
        if (std::filesystem::exists(path)) return true;
        Pause(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(path);
}

} // namespace

Shot ReadPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int largest = 0;
    in >> magic >> width >> height >> largest;
    in.get();
    Shot shot;
    if (magic != "P6" || largest != 255 || width <= 0 || height <= 0) return shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t& pixel : shot.pixels) {
        unsigned char rgb[3] = {};
        in.read(reinterpret_cast<char*>(rgb), 3);
        pixel = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
    if (!in) return Shot{};
    return shot;
}

SwaySession::SwaySession(const std::string& furtherConfiguration)
{
    Start("output HEADLESS-1 mode 1024x768 position 0 0 scale 1\n"
          "output HEADLESS-2 mode 1280x720 position 1024 0 scale 2\n"
          "default_border none\n" +
              furtherConfiguration,
          {"WLR_BACKENDS=headless", "WLR_HEADLESS_OUTPUTS=2"});
}

SwaySession::SwaySession(TWithin within)
{
    // The other's socket by its full path: this session's runtime directory is its own.
    within_ = &within.session;
    Start("default_border none\n",
          {"WAYLAND_DISPLAY=" + within.session.RuntimeDir() + "/" + within.session.DisplayName(), "WLR_BACKENDS=wayland", "WLR_WL_OUTPUTS=2"});
}

void SwaySession::CloseNestedOutput(const std::string& output) const
{
    if (within_ == nullptr) throw std::logic_error("no output of a headless sway has a window to close");
    // The window's title, as wlroots' Wayland backend names it, in the session it lies in.
    within_->Message("'[title=\"wlroots - " + output + "\"] kill'");
}

void SwaySession::Start(const std::string& configuration, std::vector<std::string> variables)
{
    const bool root = geteuid() == 0;
    runtimeDir_ = MakeRuntimeDir(root);
    const std::string config = runtimeDir_ + "/config";
    {
        std::ofstream out(config);
        out << configuration;
    }
    variables.insert(variables.end(), {"WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "sway", "-c", config});
    compositor_.emplace(CompositorCommand(root, runtimeDir_, variables), -1, runtimeDir_ + "/sway.log");
    // sway names its IPC socket by its user and pid, and its Wayland socket
    // by the first free number; both are there once it is ready.
    for (int attempt = 0; attempt < 1000 && compositor_->Running() && (socket_.empty() || display_.empty()); ++attempt) {
        for (const auto& entry : std::filesystem::directory_iterator(runtimeDir_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("sway-ipc.", 0) == 0) socket_ = entry.path();
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) display_ = name;
        }
        if (socket_.empty() || display_.empty()) Pause(std::chrono::milliseconds(10));
    }
    if (socket_.empty() || display_.empty()) throw std::runtime_error("sway did not start: " + FileText(runtimeDir_ + "/sway.log"));
}

SwaySession::~SwaySession()
{
    compositor_.reset();
    RemoveDir(runtimeDir_);
}

std::vector<std::string> SwaySession::Environment() const
{
    return {"env", "-u", "DISPLAY", "XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + display_, "SWAYSOCK=" + socket_};
}

Shot SwaySession::Grab(const std::string& output, TCursor cursor) const
{
    const std::string file = runtimeDir_ + "/shot.ppm";
    std::string command;
    for (const std::string& word : Environment()) command += word + " ";
    RunCommand(command + "grim -t ppm " + (cursor == TCursor::Drawn ? "-c " : "") + "-o " + output + " " + file);
    Shot shot = ReadPpm(file);
    std::remove(file.c_str());
    return shot;
}

std::string SwaySession::Message(const std::string& command) const
{
    std::string line;
    for (const std::string& word : Environment()) line += word + " ";
    return RunCommand(line + "swaymsg " + command);
}

PlasmaWaylandSession::PlasmaWaylandSession()
{
    const bool root = geteuid() == 0;
    runtimeDir_ = MakeRuntimeDir(root);
    // The installed kwin_wayland carries a file capability, which an
    // unprivileged start may not take (exec fails); a copy has none. KWin
    // takes Qt's platform of its own only in a program of that name.
    const std::string bin = runtimeDir_ + "/bin";
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file("/usr/bin/kwin_wayland", bin + "/kwin_wayland");
    // The services Plasma's shell starts on the bus need the display, which
    // Plasma's own start passes on to the bus as this does.
    const std::string session = runtimeDir_ + "/session";
    {
        std::ofstream out(session);
        out << "#!/bin/sh\ndbus-update-activation-environment WAYLAND_DISPLAY QT_QPA_PLATFORM\nexec plasmashell\n";
    }
    std::filesystem::permissions(session, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                              std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                              std::filesystem::perms::others_exec);
    compositor_.emplace(CompositorCommand(root, runtimeDir_,
                                          {"QT_QPA_PLATFORM=wayland", "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "dbus-run-session", "--",
                                           bin + "/kwin_wayland", "--virtual", "--width", "1024", "--height", "768",
                                           "--socket=" + std::string(SocketName), "--exit-with-session", session}),
                        -1, runtimeDir_ + "/kwin.log");
    if (!WaitForSocket(runtimeDir_ + "/" + SocketName, *compositor_))
        throw std::runtime_error("kwin_wayland did not start: " + FileText(runtimeDir_ + "/kwin.log"));
}

PlasmaWaylandSession::~PlasmaWaylandSession()
{
    compositor_.reset();
    // The bus, KWin and Plasma's shell, and what they started.
    EndProcessesWith("XDG_RUNTIME_DIR", runtimeDir_);
    RemoveDir(runtimeDir_);
}

std::vector<std::string> PlasmaWaylandSession::Environment() const
{
    return {"env", "-u", "DISPLAY", "XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + std::string(SocketName)};
}

WestonSession::WestonSession()
{
    runtimeDir_ = MakeRuntimeDir(false);
    compositor_.emplace(std::vector<std::string>{"env", "XDG_RUNTIME_DIR=" + runtimeDir_, "weston", "--backend=headless-backend.so",
                                                 "--socket=" + std::string(SocketName), "--shell=desktop-shell.so"},
                        -1, runtimeDir_ + "/weston.log");
    if (!WaitForSocket(runtimeDir_ + "/" + SocketName, *compositor_))
        throw std::runtime_error("weston did not start: " + FileText(runtimeDir_ + "/weston.log"));
}

WestonSession::~WestonSession()
{
    compositor_.reset();
    RemoveDir(runtimeDir_);
}

std::vector<std::string> WestonSession::Environment() const
{
    return {"env", "-u", "DISPLAY", "XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + std::string(SocketName)};
}
