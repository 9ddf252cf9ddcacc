#include "ToolkitMessages.h"

#include "platform/Messages.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QtGlobal>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// A message as the toolkit gave it, kept to pass on later.
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

std::string displayOption;
bool holdingBack = false;
std::vector<HeldMessage> heldBack;
std::string lastWords;
QtMessageHandler passOn = nullptr;

// The fewest bits of colour a screen needs for the frames' greys and black and white.
constexpr int FewestColourBits = 15;

// Says why the program cannot start and ends it.
[[noreturn]] void GiveUp(const std::string& why)
{
    Say(why);
    std::fflush(stderr);
    _exit(1);
}

// True for the warning about a missing runtime folder, which the toolkit
// gives before anything else and which is seldom the reason it gave up.
bool AboutTheRuntimeFolder(const std::string& message) { return message.find("XDG_RUNTIME_DIR") != std::string::npos; }

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Returns the name of the platform plugin the toolkit's messages speak of, or nothing.
std::string PlatformNamed()
{
    const std::string marker = "platform plugin \"";
    for (const HeldMessage& held : heldBack) {
        const std::string message = held.text.toStdString();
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
    for (const HeldMessage& held : heldBack)
        if (held.text.toStdString().find(words) != std::string::npos) return true;
    return false;
}

// Says, in the program's own words, why the display could not be opened:
// what is wrong and, on a line of its own, what to do.
std::string Diagnosis()
{
    const std::string platform = PlatformNamed().empty() ? Environment("QT_QPA_PLATFORM") : PlatformNamed();
    if (Said("Could not find the Qt platform plugin"))
        return "there is no display platform named '" + platform +
               "'.\nLeave QT_QPA_PLATFORM unset, or set it to xcb (X11) or wayland.";
    if (platform.rfind("wayland", 0) == 0) {
        std::string socket = Environment("WAYLAND_DISPLAY");
        if (socket.empty()) socket = "wayland-0";
        return "no Wayland compositor answers on '" + socket + "'.\nStart " + ProgramName() +
               " in a Wayland session, or set QT_QPA_PLATFORM=xcb to use X11.";
    }
    if (platform == "xcb" || Said("could not connect to display")) {
        const std::string display = displayOption.empty() ? Environment("DISPLAY") : displayOption;
        if (display.empty())
            return "no display to open: DISPLAY is not set.\nStart " + ProgramName() +
                   " from a desktop session, or set DISPLAY to an X server (such as :0).";
        return "cannot open display '" + display + "'.\nCheck that its X server is running and that this user may use it.";
    }
    std::string what = lastWords;
    for (const HeldMessage& held : heldBack)
        if (what.empty() && !AboutTheRuntimeFolder(held.text.toStdString())) what = held.text.toStdString();
    if (what.empty()) what = "no platform plugin could be started";
    return "cannot start the display platform" + (platform.empty() ? "" : " '" + platform + "'") + ": " + what;
}

// The Wayland platform's two lines saying that it loaded no buffer integration.
bool TheWaylandNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    return type == QtWarningMsg && context.category != nullptr && std::strcmp(context.category, "qt.qpa.wayland") == 0 &&
           (message.startsWith(QLatin1String("Failed to load client buffer integration")) ||
            message.startsWith(QLatin1String("Available client buffer integrations")));
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (TheWaylandNotice(type, context, message)) return;
    if (!holdingBack) {
        passOn(type, context, message);
        return;
    }
    // The toolkit's own last words advise reinstalling, which is wrong here;
    // they are told only where nothing else says why.
    if (type != QtFatalMsg) {
        heldBack.push_back({type, context.file != nullptr ? context.file : "", context.line,
                            context.function != nullptr ? context.function : "",
                            context.category != nullptr ? context.category : "", message});
        return;
    }
    if (!message.contains("reinstall")) lastWords = message.toStdString();
    GiveUp(Diagnosis());
}

} // namespace

ToolkitMessages::ToolkitMessages(std::string display)
{
    displayOption = std::move(display);
    heldBack.clear();
    lastWords.clear();
    holdingBack = true;
    // Installed once; it stays for the rest of the process.
    if (passOn == nullptr) passOn = qInstallMessageHandler(Handle);
}

void ToolkitMessages::RefuseUnworkableSettings() const
{
    const std::string scale = Environment("QT_SCALE_FACTOR");
    if (scale.empty()) return;
    char* end = nullptr;
    const double factor = std::strtod(scale.c_str(), &end);
    if (end == scale.c_str() || *end != '\0' || !std::isfinite(factor) || factor <= 0)
        GiveUp("QT_SCALE_FACTOR must be a number above 0, not '" + scale + "'.\nLeave it unset, or set it to 1 or 2.");
}

void ToolkitMessages::RefuseUnusableScreens() const
{
    const std::string platform = QGuiApplication::platformName().toStdString();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) GiveUp("the display platform '" + platform + "' has no screen to show the window on.");
    if (screen->depth() < FewestColourBits)
        GiveUp("the screen has " + std::to_string(screen->depth()) + "-bit colour; the window needs " +
               std::to_string(FewestColourBits) + " bits or more.");
}

ToolkitMessages::~ToolkitMessages()
{
    holdingBack = false;
    for (const HeldMessage& held : heldBack) {
        const QMessageLogContext context(held.file.empty() ? nullptr : held.file.c_str(), held.line,
                                         held.function.empty() ? nullptr : held.function.c_str(),
                                         held.category.empty() ? nullptr : held.category.c_str());
        passOn(held.type, context, held.text);
    }
    heldBack.clear();
}
