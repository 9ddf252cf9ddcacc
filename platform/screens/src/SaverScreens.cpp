#include "platform/SaverScreens.h"

#include "platform/EndingSignals.h"
#include "platform/ForeignWindow.h"
#include "platform/SaverCommandLine.h"
#include "platform/WaylandBackground.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

TSaverScreenOpening OpenSaverScreen(const TCommandLine& commandLine)
{
    const TSaverCommandLine::TReading reading = TSaverCommandLine::Read(commandLine);
    if (!reading.Request) return {nullptr, reading.EndWith};
    const TSaverRequest& request = *reading.Request;
    const std::string& programName = commandLine.ProgramName();
    // In a Wayland session an X11 window of its own would be an ordinary
    // window over the others: the background is the compositor's.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool onWayland =
        request.Target != TSaverTarget::GivenWindow && wayland != nullptr && *wayland != '\0' && request.DisplayName.empty();
    if (!onWayland) {
        TForeignWindow::TOpening opened = TForeignWindow::Open(request, programName);
        return {std::move(opened.Window), opened.Status};
    }
    if (request.Target == TSaverTarget::StopBackground) {
        const TEndingSignals signals{EndProgramAtOnce};
        const TWaylandBackground::TStopping stopping = TWaylandBackground::Stop();
        if (!stopping.Said.empty()) std::fprintf(stderr, "%s: %s\n", programName.c_str(), stopping.Said.c_str());
        return {nullptr, stopping.Status};
    }
    TWaylandBackground::TOpening background = TWaylandBackground::Open(programName);
    if (!background.Background) {
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), background.Error.c_str());
        return {nullptr, 1};
    }
    return {std::move(background.Background), 0};
}
