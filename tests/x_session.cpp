#include "x_session.h"

#include <X11/Xlib.h>

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Lets a failed request (such as reading a window that is not mapped) fail
// the one call instead of ending the test process.
int IgnoreXError(_XDisplay*, XErrorEvent*) { return 0; }

} // namespace

namespace {

std::string MakeRuntimeDir()
{
    // A runtime directory of its own, as a desktop session has; it also keeps
    // what the X server and the window manager write on standard error (the
    // server's talk of displays already in use) away from the test's output.
    char runtime[] = "/tmp/metaballs-xdg-XXXXXX";
    if (mkdtemp(runtime) == nullptr) throw std::runtime_error("cannot make a runtime directory");
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    return runtime;
}

} // namespace

std::string XSession::StartServer(std::optional<ChildProcess>& server, std::vector<std::string> command, const std::string& log)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    command.insert(command.end(), {"-displayfd", std::to_string(pipeFds[1])});
    server.emplace(command, pipeFds[1], log);
    close(pipeFds[1]);
    std::string number;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) throw std::runtime_error(command.front() + " did not start: " + FileText(log));
    return number;
}

XSession::XSession(int depth, const std::vector<std::string>& serverOptions)
{
    StartXvfb(depth, serverOptions);
    StartSession();
}

void XSession::StartXvfb(int depth, const std::vector<std::string>& serverOptions)
{
    XSetErrorHandler(IgnoreXError);
    runtimeDir_ = MakeRuntimeDir();
    std::vector<std::string> server{"Xvfb", "-screen", "0", "1024x768x" + std::to_string(depth), "-nolisten", "tcp", "-noreset"};
    server.insert(server.end(), serverOptions.begin(), serverOptions.end());
    setenv("DISPLAY", std::string(":").append(StartServer(server_, server, runtimeDir_ + "/xvfb.log")).c_str(), 1);
}

XSession::XSession(const std::vector<std::pair<int, int>>& monitors)
{
    XSetErrorHandler(IgnoreXError);
    runtimeDir_ = MakeRuntimeDir();
    int width = 0;
    int height = 0;
    std::vector<std::string> nested{"Xephyr", "+xinerama", "-nolisten", "tcp", "-noreset"};
    for (const auto& [monitorWidth, monitorHeight] : monitors) {
        width += monitorWidth;
        height = std::max(height, monitorHeight);
        nested.insert(nested.end(), {"-screen", std::to_string(monitorWidth) + "x" + std::to_string(monitorHeight)});
    }
    const std::vector<std::string> outer{"Xvfb", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                                         "-nolisten", "tcp", "-noreset"};
    setenv("DISPLAY", std::string(":").append(StartServer(outerServer_, outer, runtimeDir_ + "/xvfb.log")).c_str(), 1);
    setenv("DISPLAY", std::string(":").append(StartServer(server_, nested, runtimeDir_ + "/xephyr.log")).c_str(), 1);
    StartSession();
}

XSession::XSession(const TWindowManager& windowManager)
{
    StartXvfb(24, {});
    StartSession(windowManager.command);
}

void XSession::StartSession(const std::vector<std::string>& windowManager)
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) throw std::runtime_error("cannot open the display");
    if (!windowManager.empty()) {
        windowManager_.emplace(windowManager, -1, runtimeDir_ + "/window-manager.log");
        const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        for (int attempt = 0; attempt < 1000 && windowManager_->Running(); ++attempt) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            if (data != nullptr) XFree(data);
            if (count == 1) return;
            Pause(std::chrono::milliseconds(10));
        }
        throw std::runtime_error(windowManager.front() + " did not start: " + FileText(runtimeDir_ + "/window-manager.log"));
    }

    // openbox runs its startup command once it manages windows; the file
    // that command makes says the window manager is ready.
    const std::string ready = runtimeDir_ + "/openbox-ready";
    windowManager_.emplace(std::vector<std::string>{"openbox", "--startup", "touch " + ready}, -1,
                           runtimeDir_ + "/openbox.log");
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (std::filesystem::exists(ready)) return;
        Pause(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("openbox did not start");
}

XSession::~XSession()
{
    if (display_ != nullptr) XCloseDisplay(display_);
    windowManager_.reset();
    server_.reset();
    outerServer_.reset();
    if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_);
}

void XSession::KillServer()
{
    // The windows this connection made stay until the server ends, as a
    // screensaver's window stays while its owner runs. Closing would destroy
    // them first, and a program whose window goes ends quietly, at times
    // before it sees the server go.
    XSetCloseDownMode(display_, RetainPermanent);
    XCloseDisplay(display_);
    display_ = nullptr;
    kill(server_->Pid(), SIGTERM);
    server_->WaitExit(std::chrono::seconds(5));
}

void XSession::SuspendServer() { kill(server_->Pid(), SIGSTOP); }

void XSession::ResumeServer() { kill(server_->Pid(), SIGCONT); }
