/*
 * Collects Qt's messages while the toolkit starts and, on a fatal one, searches them for the
 * cause, prints that and ends the process. The constructor installs HoldBack as Qt's message
 * handler; it fills heldBack, which Diagnosis reads through PlatformNamed and Said. The destructor
 * puts the earlier handler back and prints what was kept. The state is file-wide because Qt's
 * handler is a plain function with no argument for an object, so two objects alive at once would
 * share it.
 */
#include "StartupMessages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

std::string program;
std::vector<std::string> heldBack;
QtMessageHandler previousHandler = nullptr;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Returns the name of the platform plugin the toolkit's messages speak of, or nothing.
std::string PlatformNamed()
{
    // From a message holding: platform plugin "xcb", the text between the quotes gives xcb; a
    // message without the closing quote is passed over.
    const std::string marker = "platform plugin \"";
    for (const std::string& message : heldBack) {
        const auto start = message.find(marker);
        if (start == std::string::npos) continue;
        const auto from = start + marker.size();
        const auto end = message.find('"', from);
        if (end != std::string::npos) return message.substr(from, end - from);
    }
    return {};
}

bool Said(const std::string& words)
{
    for (const std::string& message : heldBack)
        if (message.find(words) != std::string::npos) return true;
    return false;
}

// Says, in the program's own words, why the display could not be opened.
std::string Diagnosis()
{
    const std::string platform = PlatformNamed();
    // Tested first, since an unknown name that begins with wayland would otherwise be reported as
    // a compositor that does not answer.
    if (Said("Could not find the Qt platform plugin"))
        return program + ": there is no display platform named '" + platform +
               "'.\nLeave QT_QPA_PLATFORM unset, or set it to xcb (X11) or wayland.\n";
    // Searching backwards from position 0 can match only at the start, so wayland-egl counts as
    // well as wayland.
    if (platform.rfind("wayland", 0) == 0) {
        std::string socket = Environment("WAYLAND_DISPLAY");
        if (socket.empty()) socket = "wayland-0";
        return program + ": no Wayland compositor answers on '" + socket + "'.\nStart " + program +
               " in a Wayland session, or set QT_QPA_PLATFORM=xcb to use X11.\n";
    }
    if (platform == "xcb" || Said("could not connect to display")) {
        const std::string display = Environment("DISPLAY");
        if (display.empty())
            return program + ": no display to open: DISPLAY is not set.\nStart " + program +
                   " from a desktop session, or set DISPLAY to an X server (such as :0).\n";
        return program + ": cannot open display '" + display +
               "'.\nCheck that its X server is running and that this user may use it.\n";
    }
    const std::string what = heldBack.empty() ? "no platform plugin could be started" : heldBack.front();
    return program + ": cannot start the display platform" + (platform.empty() ? "" : " '" + platform + "'") + ": " +
           what + "\n";
}

void HoldBack(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // The toolkit's own last words advise reinstalling, which is wrong here.
    if (type != QtFatalMsg) {
        heldBack.push_back(message.toStdString());
        return;
    }
    const std::string said = Diagnosis();
    std::fputs(said.c_str(), stderr);
    std::fflush(stderr);
    // Skips exit handlers and static destructors, hence the flush by hand; returning from a fatal
    // message would let Qt abort.
    _exit(1);
}

} // namespace

StartupMessages::StartupMessages(std::string name)
{
    program = std::move(name);
    heldBack.clear();
    previousHandler = qInstallMessageHandler(HoldBack);
}

StartupMessages::~StartupMessages()
{
    // Goes before the loop, so that no message can be added to heldBack while it is being walked.
    qInstallMessageHandler(previousHandler);
    for (const std::string& message : heldBack) std::fprintf(stderr, "%s\n", message.c_str());
    heldBack.clear();
}
