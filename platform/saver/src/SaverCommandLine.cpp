/*
 * Turns the screensaver options of a command line, and the XSCREENSAVER_WINDOW variable, into a
 * request that says what to draw into, or into a status to end with. Requested and
 * RefuseWithoutWindow look only at which options are present, while Read weighs them against each
 * other and builds the request. Read settles the modes that take no window id before it looks for
 * one, and an id from either source goes through ParseWindowId, so the same range holds for both.
 */
#include "platform/SaverCommandLine.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

// X resource ids take 29 bits.
constexpr unsigned long LargestWindowId = 0x1FFFFFFF;

} // namespace

std::vector<TOption> TSaverCommandLine::Options()
{
    return {{"root", "", "draw as a screensaver in XSCREENSAVER_WINDOW, or else the root window"},
            {"window-id", "ID", "draw as a screensaver in the window ID (decimal, or 0x hex)"},
            {"background", "", "draw as the desktop's background, below every window, one animation per monitor, "
                               "in place of the one that runs"},
            {"overlay", "", "draw over every window, one animation per monitor, until the first key press, button, "
                            "touch or pointer motion (a screensaver for an idle manager; it does not lock)"},
            {"stop-background", "", "end the desktop's background and the overlay that run (of either viewer)"},
            {"fps", "", "as a screensaver, show the frames drawn per second and the processor's load"}};
}

bool TSaverCommandLine::Requested(const TCommandLine& commandLine)
{
    // --fps does not count here: alone it names nothing to draw in, and RefuseWithoutWindow
    // refuses it.
    return commandLine.Has("window-id") || commandLine.Has("root") || commandLine.Has("background") ||
           commandLine.Has("overlay") || commandLine.Has("stop-background");
}

std::optional<int> TSaverCommandLine::RefuseWithoutWindow(const TCommandLine& commandLine, std::vector<std::string> viewerOptions)
{
    // Goes in front, so that --fps is the option named when several were given.
    viewerOptions.insert(viewerOptions.begin(), "fps");
    for (const std::string& option : viewerOptions)
        if (commandLine.Has(option)) return commandLine.Refuse("option '--" + option + "' needs --root, --window-id, --background or --overlay");
    return std::nullopt;
}

TSaverCommandLine::TReading TSaverCommandLine::Read(const TCommandLine& commandLine)
{
    TSaverRequest request;
    request.FrameRate = commandLine.Has("fps") ? TFrameRate::Shown : TFrameRate::Hidden;
    request.DisplayName = commandLine.ValueOf("display").value_or("");
    // Comes before the drawing modes, so that --stop-background with --overlay is refused and not
    // read as an overlay.
    if (commandLine.Has("stop-background")) {
        if (commandLine.Has("root") || commandLine.Has("window-id") || commandLine.Has("background") || commandLine.Has("overlay"))
            return {std::nullopt, commandLine.Refuse("--stop-background ends the background, and draws nothing")};
        request.Target = TSaverTarget::StopBackground;
        return {request, 0};
    }
    // Each of the two excludes the other, as it does a window named.
    for (const auto& [option, other, target] : {std::tuple{"background", "overlay", TSaverTarget::Background},
                                                std::tuple{"overlay", "background", TSaverTarget::Overlay}}) {
        if (!commandLine.Has(option)) continue;
        // With both --background and --overlay the first pass already refuses, so the second runs
        // only without --background.
        if (commandLine.Has("root") || commandLine.Has("window-id") || commandLine.Has(other))
            return {std::nullopt, commandLine.Refuse("--" + std::string(option) + " draws in windows of its own, not with --root, " +
                                                     "--window-id or --" + other)};
        request.Target = target;
        return {request, 0};
    }
    if (const std::optional<std::string> given = commandLine.ValueOf("window-id")) {
        const std::optional<unsigned long> parsed = ParseWindowId(*given);
        if (!parsed) return {std::nullopt, commandLine.Refuse("'" + *given + "' is not a window id")};
        request.WindowId = *parsed;
    }
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    // ParseWindowId refuses 0, so a 0 here means that no --window-id was given: an id on the
    // command line wins over the variable, and an unset or empty variable leaves 0, the root
    // window.
    if (request.WindowId == 0 && named != nullptr && *named != '\0') {
        const std::optional<unsigned long> parsed = ParseWindowId(named);
        if (!parsed) {
            std::fprintf(stderr, "%s: XSCREENSAVER_WINDOW names no window: '%s'\n", commandLine.ProgramName().c_str(), named);
            return {std::nullopt, 1};
        }
        request.WindowId = *parsed;
    }
    return {request, 0};
}

std::optional<unsigned long> TSaverCommandLine::ParseWindowId(const std::string& text)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // from_chars takes no 0x prefix, even in base 16, so it is skipped here.
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    unsigned long id = 0;
    const auto [end, error] = std::from_chars(first, last, id, hex ? 16 : 10);
    // Parsing stops at the first character that is no digit, so "12z" leaves end before last and
    // is refused. "0x1a" gives 26; 0x20000000 is one past the largest id.
    if (error != std::errc() || end != last || first == last || id == 0 || id > LargestWindowId) return std::nullopt;
    return id;
}
