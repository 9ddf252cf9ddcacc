#include "platform/SaverScreens.h"

#include "platform/DesktopBackground.h"
#include "platform/EndingSignals.h"
#include "platform/ForeignWindow.h"
#include "platform/SaverCommandLine.h"
#include "platform/WaylandBackground.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The screen the request asks for, or why not.
TSaverScreenOpening OpenRequested(const TSaverRequest& request, const std::string& programName)
{
    // In a Wayland session an X11 window of its own would be an ordinary
    // window over the others: the background is the compositor's.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool onWayland =
        request.Target != TSaverTarget::GivenWindow && wayland != nullptr && *wayland != '\0' && request.DisplayName.empty();
    if (!onWayland && request.Target == TSaverTarget::GivenWindow) return TForeignWindow::Open(request, programName);
    if (!onWayland) return TDesktopBackground::Open(request, programName);
    if (request.Target == TSaverTarget::StopBackground) {
        const TEndingSignals signals{EndProgramAtOnce};
        TWaylandBackground::TStopping stopping = TWaylandBackground::Stop();
        return {nullptr, std::move(stopping.Said), stopping.Status};
    }
    TOpening<TWaylandBackground> background = TWaylandBackground::Open(programName);
    if (!background.Value) return {nullptr, std::move(background.Error), 1};
    return {std::move(background.Value), {}, 0};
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
