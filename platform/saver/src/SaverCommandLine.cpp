/*
 * Turns the screensaver part of a command line into either a request saying what to draw into, or
 * a status to end with. A constant table of modes holds the rules: the options given select one
 * row, and that row decides which other options are accepted and what is said of the rest. Reading
 * a request runs the refusal check first, so its later steps can rely on options that agree with
 * each other. Nothing is kept between calls.
 */
#include "platform/SaverCommandLine.h"

#include "platform/Messages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <cstdlib>
#include <string_view>

namespace {

// X resource ids take 29 bits.
constexpr unsigned long LargestWindowId = 0x1FFFFFFF;

// A day: an idle time longer than that is a mistake.
constexpr long MostIdleSeconds = 24 * 60 * 60;

// The options that ask for a mode of the screensaver's.
constexpr std::string_view TargetOptions[] = {"root", "window-id", "background", "overlay", "stop-background"};

// A mode of the program: the option that asks for it, the options of
// TargetOptions it takes, and what it says of the others. A mode that draws
// takes --fps and the viewer's own options; one that does not refuses them.
struct TMode {
    std::string_view AskedBy;
    std::optional<TSaverTarget> Target;  // nothing: the viewer's own window
    // A mode that takes one option leaves the second place an empty view, which equals no entry of
    // TargetOptions.
    std::array<std::string_view, 2> TargetsTaken;
    std::string_view TargetRefused;   // the sentence said of another of TargetOptions
    std::string_view DrawingRefused;  // said after "option '--NAME' " of a drawing option; empty where it draws
};

// The screensaver's modes. A command line's mode is the first whose option
// it gives, or else the viewer's own window.
constexpr TMode SaverModes[] = {
    {"stop-background", TSaverTarget::StopBackground, {"stop-background"},
     "--stop-background ends the background, and draws nothing", "has no use with --stop-background, which draws nothing"},
    {"background", TSaverTarget::Background, {"background"},
     "--background draws in windows of its own, not with --root, --window-id or --overlay", ""},
    {"overlay", TSaverTarget::Overlay, {"overlay"},
     "--overlay draws in windows of its own, not with --root, --window-id or --background", ""},
    {"root", TSaverTarget::GivenWindow, {"root", "window-id"}, "", ""},
    {"window-id", TSaverTarget::GivenWindow, {"root", "window-id"}, "", ""},
};
// Its refusal sentence for targets can stay empty: this mode is chosen only when none of
// TargetOptions was given.
constexpr TMode OwnWindow{"", std::nullopt, {}, "", "needs --root, --window-id, --background or --overlay"};

// The order of SaverModes decides between several options. With --root --background the background
// row wins, and RefuseIgnored then refuses --root with that row's sentence. The root and window-id
// rows come last and accept each other, so they need no sentence of their own.
const TMode& ModeOf(const TCommandLine& commandLine)
{
    for (const TMode& mode : SaverModes)
        if (commandLine.Has(std::string(mode.AskedBy))) return mode;
    return OwnWindow;
}

} // namespace

// The range given for --idle is declared here alone; Read takes the number without checking it
// again.
std::vector<TOption> TSaverCommandLine::Options()
{
    return {{"root", "", "draw as a screensaver in XSCREENSAVER_WINDOW, or else the root window"},
            {"window-id", "ID", "draw as a screensaver in the window ID (decimal, or 0x hex)"},
            {"background", "", "draw as the desktop's background, below every window, one animation per monitor, "
                               "in place of the one that runs"},
            {"overlay", "", "draw over every window, one animation per monitor, until the first key press, button, "
                            "touch or pointer motion (a screensaver for an idle manager; it does not lock)"},
            {"stop-background", "", "end the desktop's background and the overlay that run (of either viewer)"},
            {"idle", "SECONDS", "with --overlay under GNOME, show the overlay each time the session has had no input for SECONDS, "
                                "for as long as this runs",
             TWholeNumbers{1, MostIdleSeconds, "seconds"}},
            {"fps", "", "as a screensaver, show the frames drawn per second and the processor's load"}};
}

bool TSaverCommandLine::Requested(const TCommandLine& commandLine) { return ModeOf(commandLine).Target.has_value(); }

std::optional<int> TSaverCommandLine::RefuseIgnored(const TCommandLine& commandLine, const std::vector<std::string>& viewerOptions)
{
    const TMode& mode = ModeOf(commandLine);
    for (const std::string_view option : TargetOptions)
        if (commandLine.Has(std::string(option)) && std::ranges::find(mode.TargetsTaken, option) == mode.TargetsTaken.end())
            return commandLine.Refuse(std::string(mode.TargetRefused));
    // An empty Target also differs from Overlay, so --idle is refused for the viewer's own window
    // too.
    if (commandLine.Has("idle") && mode.Target != TSaverTarget::Overlay)
        return commandLine.Refuse("option '--idle' goes with --overlay, which it starts when the session is idle");
    // An empty sentence marks a mode that draws, which accepts --fps and the viewer's options.
    if (mode.DrawingRefused.empty()) return std::nullopt;
    std::vector<std::string> drawing{"fps"};
    drawing.insert(drawing.end(), viewerOptions.begin(), viewerOptions.end());
    // The option's name completes the sentence: --fps alone gives "option '--fps' needs --root,
    // --window-id, --background or --overlay".
    for (const std::string& option : drawing)
        if (commandLine.Has(option)) return commandLine.Refuse("option '--" + option + "' " + std::string(mode.DrawingRefused));
    return std::nullopt;
}

TOpening<TSaverRequest> TSaverCommandLine::Read(const TCommandLine& commandLine)
{
    // No viewer options are passed, so a caller that has some must run RefuseIgnored with them
    // itself.
    if (const std::optional<int> refused = RefuseIgnored(commandLine, {})) return {nullptr, {}, *refused};
    auto read = std::make_unique<TSaverRequest>();
    TSaverRequest& request = *read;
    request.Target = ModeOf(commandLine).Target.value_or(TSaverTarget::GivenWindow);
    request.FrameRate = commandLine.Has("fps") ? TFrameRate::Shown : TFrameRate::Hidden;
    request.DisplayName = commandLine.ValueOf("display").value_or("");
    request.Arguments = commandLine.Arguments();
    if (const auto idle = commandLine.NumberOf("idle")) request.IdleTime = std::chrono::seconds(*idle);
    // The other modes return before the environment is looked at, so a malformed
    // XSCREENSAVER_WINDOW cannot stop them.
    if (request.Target != TSaverTarget::GivenWindow) return {std::move(read), {}, 0};
    if (const std::optional<std::string> given = commandLine.ValueOf("window-id")) {
        const std::optional<unsigned long> parsed = ParseWindowId(*given);
        if (!parsed) return {nullptr, {}, commandLine.Refuse("'" + *given + "' is not a window id")};
        request.WindowId = *parsed;
    }
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    // ParseWindowId never yields 0, so 0 here means that --window-id was not given; when it was,
    // the variable is ignored. An empty variable counts as unset, and the id stays 0 for the root
    // window.
    if (request.WindowId == 0 && named != nullptr && *named != '\0') {
        const std::optional<unsigned long> parsed = ParseWindowId(named);
        if (!parsed) {
            Say("XSCREENSAVER_WINDOW names no window: '" + std::string(named) + "'");
            return {nullptr, {}, 1};
        }
        request.WindowId = *parsed;
    }
    return {std::move(read), {}, 0};
}

std::optional<unsigned long> TSaverCommandLine::ParseWindowId(const std::string& text)
{
    // "0x" alone is too short to count as hexadecimal; it is read as decimal, stops at the x and
    // is refused.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    unsigned long id = 0;
    const auto [end, error] = std::from_chars(first, last, id, hex ? 16 : 10);
    // The whole text must be digits: "0x1F" gives 31, while "12a" stops early and is refused, as
    // are empty text, 0 and a number that overflows.
    if (error != std::errc() || end != last || first == last || id == 0 || id > LargestWindowId) return std::nullopt;
    return id;
}
