#include "platform/SaverScreens.h"

#include "platform/EndingSignals.h"
#include "platform/SaverCommandLine.h"
#include "platform/WaylandScreens.h"
#include "platform/X11Screens.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The screen the request asks for, or why not.
TSaverScreenOpening OpenRequested(const TSaverRequest& request, const std::string& programName)
{
    // In a Wayland session an X11 window of its own would be an ordinary
    // window among the others: the layers over and below them are the
    // compositor's.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool onWayland =
        request.Target != TSaverTarget::GivenWindow && wayland != nullptr && *wayland != '\0' && request.DisplayName.empty();
    return onWayland ? OpenWaylandScreen(request, programName) : OpenX11Screen(request, programName);
}

} // namespace

TSaverScreenOpening OpenSaverScreen(const TCommandLine& commandLine)
{
    const TSaverCommandLine::TReading reading = TSaverCommandLine::Read(commandLine);
    if (!reading.Request) return {nullptr, {}, reading.EndWith};
    TSaverScreenOpening opened = OpenRequested(*reading.Request, commandLine.ProgramName());
    if (!opened.Error.empty()) std::fprintf(stderr, "%s: %s\n", commandLine.ProgramName().c_str(), opened.Error.c_str());
    return opened;
}

std::optional<int> RunSaverMode(const TCommandLine& commandLine, std::vector<std::string> viewerOptions,
                                const std::function<std::unique_ptr<TSaverAnimation>()>& newAnimation, std::chrono::microseconds pause)
{
    if (const auto refused = TSaverCommandLine::RefuseIgnored(commandLine, std::move(viewerOptions))) return refused;
    if (!TSaverCommandLine::Requested(commandLine)) return std::nullopt;
    // From here on, before any display is opened, the ending signals end the
    // program at once with status 0, whatever it waits on.
    const TEndingSignals signals{EndProgramAtOnce};
    TSaverScreenOpening opened = OpenSaverScreen(commandLine);
    if (!opened.Value) return opened.Status;
    // Until the window goes (the framework is done with the saver) or the display does.
    return RunSaverLoop(*opened.Value, newAnimation, pause);
}
