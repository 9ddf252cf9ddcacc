#include "platform/SaverScreens.h"

#include "platform/EndingSignals.h"
#include "platform/GnomeIdle.h"
#include "platform/GnomeShellHost.h"
#include "platform/Messages.h"
#include "platform/SaverCommandLine.h"
#include "platform/WaylandScreens.h"
#include "platform/X11Screens.h"

#include <utility>

namespace {

// A windowing part: whether it serves a request, and its opening of it.
struct TWindowingPart {
    bool (*Serves)(const TSaverRequest&);
    TSaverScreenOpening (*Open)(const TSaverRequest&);
};

// The parts, the first that serves a request opening it: Wayland's in its
// sessions, X11's for the rest.
constexpr TWindowingPart WindowingParts[] = {
    {WaylandServes, OpenWaylandScreen},
    {X11Serves, OpenX11Screen},
};

// The screen the request asks for, or why not.
TSaverScreenOpening OpenRequested(const TSaverRequest& request)
{
    if (request.Target == TSaverTarget::Overlay) CloseGnomeOverview();
    for (const TWindowingPart& part : WindowingParts)
        if (part.Serves(request)) return part.Open(request);
    return {nullptr, "no windowing system serves the request", 1};
}

// The same request without --idle: the overlay it starts, once, now.
TSaverRequest OnceNow(TSaverRequest request)
{
    request.IdleTime.reset();
    std::vector<std::string> arguments;
    for (auto word = request.Arguments.begin(); word != request.Arguments.end(); ++word) {
        if (*word == "--idle" && std::next(word) != request.Arguments.end()) ++word;
        else if (!word->starts_with("--idle=")) arguments.push_back(*word);
    }
    request.Arguments = std::move(arguments);
    return request;
}

// The overlay each time the session is idle, until the bus breaks: a
// failure to show it once (a menu holds the keyboard) is said, and the
// next idle time tries again.
int RunWhenIdle(const TSaverRequest& request, const std::function<std::unique_ptr<TSaverAnimation>()>& newAnimation, std::chrono::microseconds pause)
{
    TOpening<TGnomeIdle> watching = TGnomeIdle::Watch(*request.IdleTime);
    if (!watching.Value) {
        Say(watching.Error);
        return watching.Status;
    }
    const TSaverRequest once = OnceNow(request);
    while (watching.Value->Wait()) {
        TSaverScreenOpening opened = OpenRequested(once);
        Say(opened.Error);
        if (opened.Value) RunSaverLoop(*opened.Value, newAnimation, pause);
    }
    Say(watching.Value->Error());
    return 1;
}

} // namespace

std::optional<int> RunSaverMode(const TCommandLine& commandLine, std::vector<std::string> viewerOptions,
                                const std::function<std::unique_ptr<TSaverAnimation>()>& newAnimation, std::chrono::microseconds pause)
{
    if (const auto refused = TSaverCommandLine::RefuseIgnored(commandLine, std::move(viewerOptions))) return refused;
    if (!TSaverCommandLine::Requested(commandLine)) return std::nullopt;
    // From here on, before any display is opened, the ending signals end the
    // program at once with status 0, whatever it waits on.
    const TEndingSignals signals{EndProgramAtOnce};
    const TOpening<TSaverRequest> reading = TSaverCommandLine::Read(commandLine);
    if (!reading.Value) return reading.Status;
    if (reading.Value->IdleTime) return RunWhenIdle(*reading.Value, newAnimation, pause);
    TSaverScreenOpening opened = OpenRequested(*reading.Value);
    Say(opened.Error);
    if (!opened.Value) return opened.Status;
    // Until the window goes (the framework is done with the saver) or the display does.
    return RunSaverLoop(*opened.Value, newAnimation, pause);
}
