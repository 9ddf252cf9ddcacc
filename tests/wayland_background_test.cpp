// The viewers as the desktop's background under a Wayland compositor:
// Debian's sway, headless, with two outputs of different scales.
#include "sway_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class WaylandBackground : public SwayFixture, public ::testing::TestWithParam<TViewerUnderTest> {};
class WaylandBackgroundAtFullSpeed : public SwayFixture, public ::testing::Test {};

// Each output shows an animation of its own, centred, in whole blocks of its
// device pixels: at scale 2 too.
TEST_P(WaylandBackground, DrawsAnAnimationOnEveryOutputInWholeDevicePixels)
{
    const ChildProcess program = Start({GetParam().path, "--background"});
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, FrameCheck(GetParam(), output), program);
    kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.WaitExit(EndingTime), 0) << Said();
    EXPECT_EQ(Said(), "");
}

// How the program last asked, in libwayland's debug log, to map its buffer
// onto the surface over the output that started at scale 2: its buffer
// scale, and whether through the viewport. Empty before it has.
std::string LastMappingOverTheSecondOutput(const std::string& said)
{
    std::smatch output;
    std::smatch surface;
    std::smatch viewport;
    if (!std::regex_search(said, output, std::regex(R"(wl_output@(\d+)\.scale\(2\))")) ||
        !std::regex_search(said, surface,
                           std::regex(R"(get_layer_surface\(new id zwlr_layer_surface_v1@\d+, wl_surface@(\d+), wl_output@)" +
                                      output[1].str() + ",")))
        return {};
    const std::string scaleAsked = "wl_surface@" + surface[1].str() + ".set_buffer_scale(";
    const std::size_t scale = said.rfind(scaleAsked);
    if (scale == std::string::npos) return {};
    std::string mapping = "scale " + said.substr(scale + scaleAsked.size(), said.find(')', scale) - scale - scaleAsked.size());
    if (!std::regex_search(said, viewport, std::regex(R"(get_viewport\(new id wp_viewport@(\d+), wl_surface@)" + surface[1].str() + R"(\))")))
        return mapping;
    const std::string destination = "wp_viewport@" + viewport[1].str() + ".set_destination(";
    const std::size_t set = said.rfind(destination);
    const bool through = set != std::string::npos && said.compare(set + destination.size(), 3, "-1,") != 0;
    return mapping + (through ? ", through the viewport" : "");
}

// An output that changes its size, and one that changes its scale, get their
// frames placed anew in their device pixels, whichever way the scale goes:
// by a buffer at the output's scale (a buffer at another, which the viewport
// maps onto the surface, looks the same on sway's outputs of these modes,
// but is a buffer of another size where no viewport is offered).
TEST_P(WaylandBackground, FollowsOutputsThatChangeSizeOrScale)
{
    const ChildProcess program = Start({"env", "WAYLAND_DEBUG=1", GetParam().path, "--background"});
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, FrameCheck(GetParam(), output), program);
    struct Change {
        const char* command;
        OutputUnderTest shows;
        // How the second output's surface is mapped then; empty where it does not change.
        const char* mapping;
    };
    const Change changes[] = {
        {"output HEADLESS-1 mode 800x600", {"HEADLESS-1", 800, 600}, ""},
        // The second keeps its device pixels, now each a pixel of the desktop too.
        {"output HEADLESS-2 scale 1", Outputs[1], "scale 1"},
        {"output HEADLESS-2 scale 2", Outputs[1], "scale 2"},
        {"output HEADLESS-2 mode 1200x720 scale 3", {"HEADLESS-2", 1200, 720}, "scale 3"},
        {"output HEADLESS-2 scale 2", {"HEADLESS-2", 1200, 720}, "scale 2"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.command);
        sway_.Message(change.command);
        WaitForOutput(change.shows, FrameCheck(GetParam(), change.shows), program);
        if (*change.mapping == '\0') continue;
        EXPECT_TRUE(WaitUntil([&] { return LastMappingOverTheSecondOutput(Said()) == change.mapping; }, PictureTime))
            << LastMappingOverTheSecondOutput(Said());
    }
}

// An ordinary window on an output covers the background there; the other
// output goes on showing it.
TEST_P(WaylandBackground, StaysBelowAnOrdinaryWindow)
{
    const ChildProcess program = Start({GetParam().path, "--background"});
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, FrameCheck(GetParam(), output), program);
    // The fast viewer's own window, tiled over the whole of the first output.
    const ChildProcess window = Start({"env", "QT_QPA_PLATFORM=wayland", QUELLET_PATH});
    // Where the background has black margins, its top-left corner, the window shows its own colour.
    const auto covered = [](const Shot& shot) {
        if (shot.width < 16 || shot.height < 16) return std::string("no picture of the output");
        const Shot corner = Crop(shot, 0, 0, 16, 16);
        const bool black = std::any_of(corner.pixels.begin(), corner.pixels.end(), [](std::uint32_t p) { return p == 0; });
        return black ? std::string("the background shows through") : std::string();
    };
    WaitForOutput(Outputs[0], covered, window);
    // Still covered after the background's later frames; the other output still animates.
    const Shot second = sway_.Grab(Outputs[1].name);
    const auto deadline = std::chrono::steady_clock::now() + PictureTime;
    while (sway_.Grab(Outputs[1].name) == second && std::chrono::steady_clock::now() < deadline) Pause(20ms);
    EXPECT_NE(sway_.Grab(Outputs[1].name), second) << "the second output animates";
    EXPECT_EQ(covered(sway_.Grab(Outputs[0].name)), "");
    EXPECT_TRUE(program.Running()) << Said();
}

// At a scale of no whole number, which the output tells rounded up, the
// frame still lies in whole blocks of the output's device pixels (the
// buffer is the output's mode, through a viewport), where the compositor
// maps the surface onto whole device pixels: at 1.25 on 1280 x 720 (1024 x
// 576 logical). At 1.5 and 1.75 sway 1.7 places it at a fraction of a pixel
// (853 x 1.5 = 1279.5), and resamples any buffer.
TEST_P(WaylandBackground, DrawsInWholeDevicePixelsAtScalesOfNoWholeNumber)
{
    const ChildProcess program = Start({GetParam().path, "--background"});
    WaitForOutput(Outputs[1], FrameCheck(GetParam(), Outputs[1]), program);
    for (const char* scale : {"1.25", "2"}) {
        SCOPED_TRACE(scale);
        sway_.Message(std::string("output ") + Outputs[1].name + " scale " + scale);
        WaitForOutput(Outputs[1], FrameCheck(GetParam(), Outputs[1]), program);
    }
}

// Outputs smaller than the frame, down to one pixel, and one a row short
// of it, show the part of the frame that lies on them, centred as on any
// other output; nothing is written outside the buffer (the sanitizer build
// runs this too).
TEST_P(WaylandBackground, CutsTheFrameToOutputsSmallerThanIt)
{
    const ChildProcess program = Start({GetParam().path, "--background"});
    WaitForOutput(Outputs[0], FrameCheck(GetParam(), Outputs[0]), program);
    constexpr OutputUnderTest Small[] = {{"HEADLESS-1", 150, 120}, {"HEADLESS-1", 80, 60},   {"HEADLESS-1", 79, 60},
                                         {"HEADLESS-1", 1, 1},     {"HEADLESS-1", 600, 199}, {"HEADLESS-1", 199, 600}};
    for (const OutputUnderTest& output : Small) {
        sway_.Message(std::string("output ") + output.name + " mode " + std::to_string(output.width) + "x" + std::to_string(output.height));
        WaitForOutput(output, FrameCheck(GetParam(), output), program);
    }
}

INSTANTIATE_TEST_SUITE_P(EachViewer, WaylandBackground, ::testing::ValuesIn(Viewers),
                         [](const auto& info) { return std::string(info.param.name); });

// With a window fullscreen over every output the compositor asks for no
// frame, and the program rests, even the smooth viewer with no pause between
// frames; it goes on at once where the window leaves, and an output that
// comes gets an animation of its own. (Sway's headless outputs can be neither
// switched off nor removed: their commit fails.)
TEST_F(WaylandBackgroundAtFullSpeed, RestsWhileNoOutputShowsItAndGoesOnWhereOneDoes)
{
    const ChildProcess program = Start({ORLUME_PATH, "--background", "--delay", "0"});
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, FrameCheck(Orlume, output), program);
    const ChildProcess window = Start({"env", "QT_QPA_PLATFORM=wayland", QUELLET_PATH});
    // Refused ("No matching node") until the window is mapped.
    WaitUntil([&] { return sway_.Message("'[app_id=\"quellet\"] fullscreen enable global'").find("\"success\": true") != std::string::npos; },
              PictureTime);
    EXPECT_TRUE(program.WaitUntilIdle(5s)) << "the program keeps drawing where nothing shows it";

    // Tiled again, the window covers the first output only.
    const Shot resting = sway_.Grab(Outputs[1].name);
    sway_.Message("'[app_id=\"quellet\"] fullscreen disable'");
    const auto framed = FrameCheck(Orlume, Outputs[1]);
    WaitForOutput(Outputs[1], [&](const Shot& shot) { return shot == resting ? std::string("no new frame") : framed(shot); }, program);
    sway_.Message("create_output");
    const OutputUnderTest added{"HEADLESS-3", 1920, 1080};
    WaitForOutput(added, FrameCheck(Orlume, added), program);
    EXPECT_TRUE(window.Running());
}

// What the program asks of the compositor, as libwayland's debug log shows
// it: one background-layer surface per output, anchored to all four edges,
// with an empty input region. (An output that goes is tried in a nested
// sway: sway's headless outputs can be neither switched off nor removed.)
TEST_F(WaylandBackgroundAtFullSpeed, AsksForOneInputlessSurfaceOverEachOutput)
{
    const ChildProcess program = Start({"env", "WAYLAND_DEBUG=1", ORLUME_PATH, "--background"});
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, FrameCheck(Orlume, output), program);
    const std::string said = Said();
    const std::regex layerMade(R"(get_layer_surface\(new id zwlr_layer_surface_v1@(\d+), wl_surface@(\d+), wl_output@\d+, (\d+),)");
    std::map<std::string, std::string> surfaceOfLayer;
    for (auto match = std::sregex_iterator(said.begin(), said.end(), layerMade); match != std::sregex_iterator(); ++match) {
        EXPECT_EQ((*match)[3], "0") << "a surface on another layer than the background";
        surfaceOfLayer[(*match)[1]] = (*match)[2];
    }
    EXPECT_EQ(surfaceOfLayer.size(), std::size(Outputs)) << "one layer surface per output";
    for (const auto& [layer, surface] : surfaceOfLayer) {
        EXPECT_NE(said.find("-> zwlr_layer_surface_v1@" + layer + ".set_anchor(15)"), std::string::npos) << "anchored to every edge";
        std::smatch region;
        ASSERT_TRUE(std::regex_search(said, region, std::regex("-> wl_surface@" + surface + R"(\.set_input_region\(wl_region@(\d+)\))")))
            << "an input region of its own";
        EXPECT_EQ(said.find("-> wl_region@" + region[1].str() + ".add("), std::string::npos) << "the input region is empty";
        EXPECT_NE(said.find("-> wl_surface@" + surface + ".attach(wl_buffer@"), std::string::npos) << "every surface drawn";
    }
}

// An output that goes (its window closed, in a sway nested in the
// fixture's, as sway's headless outputs cannot go) takes the surface over it
// and its buffers with it, as libwayland's debug log shows, and the other
// output goes on animating.
class WaylandBackgroundInANestedSway : public SwayFixture, public ::testing::Test {
protected:
    const SwaySession nested_{SwaySession::TWithin{sway_}};
};

TEST_F(WaylandBackgroundInANestedSway, ReleasesAnOutputThatGoes)
{
    std::vector<std::string> line = nested_.Environment();
    line.insert(line.end(), {"env", "WAYLAND_DEBUG=1", ORLUME_PATH, "--background"});
    const ChildProcess program(line, -1, SaidFile());
    // Framed at whatever size the fixture's sway gives the output's window.
    const auto framed = [](const Shot& shot) {
        if (shot.width <= 0 || shot.height <= 0) return std::string("no picture of the output");
        return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, PlacementIn(TFrameKind::Smooth, shot.width, shot.height));
    };
    const auto shows = [&](const char* output, const std::function<std::string(const Shot&)>& wrong) {
        Shot shot;
        WaitUntil(
            [&] {
                shot = nested_.Grab(output);
                return wrong(shot).empty() || !program.Running();
            },
            PictureTime);
        EXPECT_EQ(wrong(shot), "") << output;
        EXPECT_TRUE(program.Running());
        return shot;
    };
    for (const char* output : {"WL-1", "WL-2"}) shows(output, framed);

    nested_.CloseNestedOutput("WL-2");
    // The output's global, the wl_output bound to it, and the surfaces over it.
    std::smatch removed;
    std::smatch bound;
    std::smatch layer;
    const std::regex removal(R"(wl_registry@\d+\.global_remove\((\d+)\))");
    ASSERT_TRUE(WaitUntil([&] { return std::regex_search(Said(), removal); }, PictureTime)) << "the output went";
    const auto released = [&] {
        const std::string said = Said();
        if (!std::regex_search(said, removed, removal) ||
            !std::regex_search(said, bound, std::regex(R"(bind\()" + removed[1].str() + R"(, "wl_output", \d+, new id \[unknown\]@(\d+)\))")) ||
            !std::regex_search(said, layer,
                               std::regex(R"(get_layer_surface\(new id zwlr_layer_surface_v1@(\d+), wl_surface@(\d+), wl_output@)" +
                                          bound[1].str() + ","))) {
            return std::string("no surface over the output that went");
        }
        const std::size_t gone = said.find(removed[0].str());
        const std::string surface = "wl_surface@" + layer[2].str();
        for (const std::string& destroyed : {"zwlr_layer_surface_v1@" + layer[1].str(), surface})
            if (said.find(destroyed + ".destroy()", gone) == std::string::npos) return destroyed + " kept";
        // Each buffer attached to it, then or earlier (when the output changed its size).
        const std::regex attached(surface + R"(\.attach\((wl_buffer@\d+))");
        for (auto buffer = std::sregex_iterator(said.begin(), said.begin() + gone, attached); buffer != std::sregex_iterator(); ++buffer)
            if (said.find((*buffer)[1].str() + ".destroy()", buffer->position()) == std::string::npos) return (*buffer)[1].str() + " kept";
        return std::string();
    };
    WaitUntil([&] { return released().empty(); }, PictureTime);
    EXPECT_EQ(released(), "");
    const Shot shot = shows("WL-1", framed);
    shows("WL-1", [&](const Shot& next) { return next == shot ? "no new frame" : framed(next); });
}

// One background at a time in a session: a second start takes over from
// the first, which ends (status 0), whichever viewer each is; the stop
// command ends the one that runs, and says so when none does.
TEST_F(WaylandBackgroundAtFullSpeed, TakesOverFromTheOneThatRunsAndStopsOnRequest)
{
    const ChildProcess first = Start({ORLUME_PATH, "--background"});
    WaitForOutput(Outputs[0], FrameCheck(Orlume, Outputs[0]), first);
    const ChildProcess second = Start({QUELLET_PATH, "--background"});
    EXPECT_EQ(first.WaitExit(EndingTime), 0) << Said();
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, FrameCheck(Quellet, output), second);
    std::string command;
    for (const std::string& word : sway_.Environment()) command += word + " ";
    EXPECT_EQ(RunCommand(command + ORLUME_PATH + " --stop-background 2>&1; echo \"status $?\""), "status 0\n");
    EXPECT_EQ(second.WaitExit(EndingTime), 0) << Said();
    EXPECT_EQ(RunCommand(command + QUELLET_PATH + " --stop-background 2>&1; echo \"status $?\""),
              "quellet: no desktop background or overlay runs in the Wayland session '" + sway_.DisplayName() + "'\nstatus 1\n");
}

// Starts that come at once, as many as a burst of an idle manager's or a
// session's starts gives, each named one way or the other.
struct Burst {
    const char* name;
    const char* option;
    // WAYLAND_DISPLAY as the socket's name for every start, or every other one its full path.
    enum class TSpelling { Name, Both } spelling;
};

void PrintTo(const Burst& burst, std::ostream* out) { *out << burst.name; }

class WaylandBursts : public SwayFixture, public ::testing::TestWithParam<Burst> {};

// Ten at once, whichever viewer each is and however each names the session:
// one is left running and drawing, the others end with 0, those that lost
// while they started saying that another took over; one stop command ends
// the one left, and then none runs.
TEST_P(WaylandBursts, LeaveOneRunningThatOneStopEnds)
{
    constexpr int Starts = 10;
    const std::string fullPath = sway_.RuntimeDir() + "/" + sway_.DisplayName();
    std::deque<ChildProcess> started;
    for (int start = 0; start < Starts; ++start) {
        const bool byPath = GetParam().spelling == Burst::TSpelling::Both && start % 2 == 1;
        std::vector<std::string> line = sway_.Environment();
        if (byPath) line.push_back("WAYLAND_DISPLAY=" + fullPath);
        line.insert(line.end(), {Viewers[start % 2].path, GetParam().option});
        started.emplace_back(line, -1, sway_.RuntimeDir() + "/said-" + std::to_string(start));
    }
    const auto running = [&] { return std::count_if(started.begin(), started.end(), [](const ChildProcess& p) { return p.Running(); }); };
    EXPECT_TRUE(WaitUntil([&] { return running() <= 1; }, EndingTime)) << running() << " running";
    Pause(1s);
    ASSERT_EQ(running(), 1);
    const std::string tookOver = std::string("another ") + (GetParam().option == std::string("--background") ? "desktop background" : "overlay") +
                                 " started at the same moment took over\n";
    int left = -1;
    int toldWhy = 0;
    for (int start = 0; start < Starts; ++start) {
        const std::string said = FileText(sway_.RuntimeDir() + "/said-" + std::to_string(start));
        if (started[start].Running()) {
            left = start;
            continue;
        }
        EXPECT_EQ(started[start].WaitExit(EndingTime), 0) << said;
        // One that held the lock for a moment was ended by the next, as a running one is, without a word.
        if (said.empty()) continue;
        EXPECT_EQ(said, std::string(Viewers[start % 2].name) + ": " + tookOver);
        ++toldWhy;
    }
    EXPECT_GT(toldWhy, 0) << "no start that lost said why";
    ASSERT_GE(left, 0);
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, FrameCheck(Viewers[left % 2], output), started[left]);

    std::string command;
    for (const std::string& word : sway_.Environment()) command += word + " ";
    EXPECT_EQ(RunCommand(command + ORLUME_PATH + " --stop-background 2>&1; echo \"status $?\""), "status 0\n");
    EXPECT_EQ(started[left].WaitExit(EndingTime), 0);
    EXPECT_EQ(RunCommand(command + "WAYLAND_DISPLAY=" + fullPath + " " + QUELLET_PATH + " --stop-background 2>&1; echo \"status $?\""),
              "quellet: no desktop background or overlay runs in the Wayland session '" + fullPath + "'\nstatus 1\n");
}

INSTANTIATE_TEST_SUITE_P(TenAtOnce, WaylandBursts,
                         ::testing::Values(Burst{"Backgrounds", "--background", Burst::TSpelling::Name},
                                           Burst{"Overlays", "--overlay", Burst::TSpelling::Name},
                                           Burst{"BackgroundsNamedBothWays", "--background", Burst::TSpelling::Both},
                                           Burst{"OverlaysNamedBothWays", "--overlay", Burst::TSpelling::Both}),
                         [](const auto& info) { return std::string(info.param.name); });

// How many times a part shows in a text.
int Times(const std::string& text, const std::string& part)
{
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

// Under sway with Debian's wallpaper line (its /etc/sway/config's), swaybg
// covers the background: the program says so once, with the setting that
// lets it show, and rests, drawing nothing (sway would ask a covered surface
// for frame after frame, and a process that draws cheaply looks idle); once
// swaybg has gone, the frames show.
// The wallpaper line of Debian's /etc/sway/config; empty when it has none.
std::string DebiansWallpaperLine()
{
    std::string wallpaper;
    for (const std::string& line : NonEmptyLines("/etc/sway/config"))
        if (line.rfind("output * bg ", 0) == 0) wallpaper = line + "\n";
    return wallpaper;
}

class WaylandBackgroundUnderSwaysWallpaper : public SwayFixture, public ::testing::Test {
protected:
    WaylandBackgroundUnderSwaysWallpaper() : SwayFixture(DebiansWallpaperLine()) {}
};

TEST_F(WaylandBackgroundUnderSwaysWallpaper, SaysWhatCoversItRestsAndShowsOnceItHasGone)
{
    ASSERT_NE(DebiansWallpaperLine(), "") << "Debian's sway configuration sets a wallpaper";
    const auto deadline = std::chrono::steady_clock::now() + PictureTime;
    // The wallpaper is drawn once the output shows something other than black, and holds still.
    const auto drawn = [](const Shot& shot) {
        return std::any_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p != 0; });
    };
    Shot before;
    for (Shot now = sway_.Grab(Outputs[0].name); !(drawn(now) && now == before) && std::chrono::steady_clock::now() < deadline;
         now = sway_.Grab(Outputs[0].name)) {
        before = now;
        Pause(200ms);
    }
    ASSERT_TRUE(drawn(before)) << "swaybg draws the wallpaper";

    // With libwayland's debug log, which shows every buffer attached.
    const ChildProcess program = Start({"env", "WAYLAND_DEBUG=1", ORLUME_PATH, "--background", "--delay", "0"});
    const std::string said = "orlume: swaybg, sway's wallpaper (its configuration's 'output * bg' line), covers the background, which "
                             "rests while it does; the lines 'swaybg_command true' and 'output * bg #000000 solid_color' at the end of "
                             "sway's configuration let it show\n";
    while (Times(Said(), said) == 0 && program.Running() && std::chrono::steady_clock::now() < deadline) Pause(20ms);
    EXPECT_EQ(Times(Said(), said), 1);
    EXPECT_TRUE(program.WaitUntilIdle(5s)) << "the background draws where nothing shows it";
    EXPECT_EQ(Times(Said(), ".attach(wl_buffer@"), 0) << "the background draws where nothing shows it";
    EXPECT_EQ(sway_.Grab(Outputs[0].name), before) << "the wallpaper shows as it did";

    // This session's swaybg alone.
    for (const auto& [name, pid] : ProcessesWith("XDG_RUNTIME_DIR", sway_.RuntimeDir()))
        if (name == "swaybg") kill(pid, SIGTERM);
    const auto framed = FrameCheck(Orlume, Outputs[0]);
    const Shot shot = WaitForOutput(Outputs[0], framed, program);
    // And they animate.
    WaitForOutput(Outputs[0], [&](const Shot& next) { return next == shot ? "no new frame" : framed(next); }, program);
    EXPECT_EQ(Times(Said(), said), 1) << "said once";
}

// One that runs and does not answer (stopped) keeps its place: a new start,
// of either kind, is refused with a message and status 1 once it has waited
// for it, and the stopped one ends once it runs again.
TEST_F(WaylandBackgroundAtFullSpeed, IsRefusedWhereTheOneThatRunsDoesNotAnswer)
{
    std::string command;
    for (const std::string& word : sway_.Environment()) command += word + " ";
    for (const auto& [option, what] : {std::pair{"--background", "desktop background"}, std::pair{"--overlay", "overlay"}}) {
        SCOPED_TRACE(option);
        const ChildProcess first = Start({ORLUME_PATH, option});
        WaitForOutput(Outputs[0], FrameCheck(Orlume, Outputs[0]), first);
        kill(first.Pid(), SIGSTOP);
        EXPECT_EQ(RunCommand(command + QUELLET_PATH + " " + option + " 2>&1; echo \"status $?\""),
                  std::string("quellet: the ") + what + " that runs in the Wayland session '" + sway_.DisplayName() +
                      "' was told to end, and has not\nstatus 1\n");
        kill(first.Pid(), SIGCONT);
        EXPECT_EQ(first.WaitExit(EndingTime), 0);
    }
}

// What lets the background show under Debian's sway configuration, at the
// end of a copy of it, as the README and the program say: sway starts
// swaybg for each 'output ... bg' line as it reads it, so a later
// 'swaybg_command -' stops none; a later command that draws nothing
// replaces the one started.
constexpr char LetTheBackgroundShow[] = "swaybg_command true\noutput * bg #000000 solid_color\n";

class WaylandBackgroundUnderDebiansSwayConfig : public SwayFixture, public ::testing::Test {
protected:
    WaylandBackgroundUnderDebiansSwayConfig() : SwayFixture(FileText("/etc/sway/config") + "\n" + LetTheBackgroundShow) {}
};

TEST_F(WaylandBackgroundUnderDebiansSwayConfig, ShowsWithTheReadmesLinesAtItsEnd)
{
    std::istringstream readme(FileText(README_PATH));
    std::string row;
    for (std::string line; std::getline(readme, line);)
        if (line.rfind("| sway ", 0) == 0) row = line;
    std::istringstream lines(LetTheBackgroundShow);
    for (std::string line; std::getline(lines, line);) EXPECT_NE(row.find("`" + line + "`"), std::string::npos) << line << " in: " << row;
    ASSERT_NE(DebiansWallpaperLine(), "") << "Debian's sway configuration sets a wallpaper";

    const ChildProcess program = Start({ORLUME_PATH, "--background"});
    // The frame's own part of the first output: Debian's bar lies over the top of the margins.
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, Outputs[0].width, Outputs[0].height);
    const auto framed = [&](const Shot& shot) {
        if (shot.width != Outputs[0].width || shot.height != Outputs[0].height) return std::string("no picture of the output");
        const Shot frame = Crop(shot, placement.left, placement.top, 200 * placement.scale, 200 * placement.scale);
        return WhatIsWrongWithFrame(frame, TFrameKind::Smooth, {placement.scale, 0, 0});
    };
    const Shot shot = WaitForOutput(Outputs[0], framed, program);
    WaitForOutput(Outputs[0], [&](const Shot& next) { return next == shot ? "no new frame" : framed(next); }, program);
    EXPECT_EQ(Said(), "");
}

// Under KDE Plasma on Wayland, Plasma's desktop lies over the background
// layer: the background says once what covers it and that Plasma offers no
// way to show it, and rests, attaching no buffer (KWin, too, asks a covered
// surface for frames). (No screenshot is read here, KWin's being a
// D-Bus call that passes a file descriptor; what the screen shows under
// Plasma is checked on X11.)
TEST(WaylandBackgroundUnderPlasma, SaysWhatCoversItAndRests)
{
    const PlasmaWaylandSession plasma;
    const auto shellRuns = [&] {
        const auto processes = ProcessesWith("XDG_RUNTIME_DIR", plasma.RuntimeDir());
        return std::any_of(processes.begin(), processes.end(), [](const auto& process) { return process.first == "plasmashell"; });
    };
    ASSERT_TRUE(WaitUntil([&] { return shellRuns() || !plasma.Running(); }, PictureTime) && shellRuns())
        << FileText(plasma.RuntimeDir() + "/kwin.log");

    std::vector<std::string> command = plasma.Environment();
    command.insert(command.end(), {"env", "WAYLAND_DEBUG=1", ORLUME_PATH, "--background", "--delay", "0"});
    const std::string saidFile = plasma.RuntimeDir() + "/viewer.stderr";
    const ChildProcess program(command, -1, saidFile);
    const std::string said = "orlume: the desktop of plasmashell covers the background, which rests while it does; Plasma's desktop "
                             "offers no way to show another program's background\n";
    WaitUntil([&] { return Times(FileText(saidFile), said) > 0 || !program.Running(); }, PictureTime);
    EXPECT_EQ(Times(FileText(saidFile), said), 1);
    EXPECT_TRUE(program.WaitUntilIdle(5s)) << "the background draws where nothing shows it";
    EXPECT_EQ(Times(FileText(saidFile), ".attach(wl_buffer@"), 0) << "the background draws where nothing shows it";
    EXPECT_TRUE(program.Running());
}

// A compositor without the layer shell (weston) gets a clear refusal, for
// the background and the overlay.
TEST(WaylandBackgroundElsewhere, IsRefusedWhereTheCompositorHasNoLayerShell)
{
    const WestonSession weston;
    std::string command;
    for (const std::string& word : weston.Environment()) command += word + " ";
    for (const TViewerUnderTest& viewer : Viewers) {
        EXPECT_EQ(RunCommand("timeout 10 " + command + viewer.path + " --background 2>&1; echo \"status $?\""),
                  std::string(viewer.name) +
                      ": the Wayland compositor offers no layer shell (wlr-layer-shell), which the desktop's background needs\n"
                      "status 1\n");
        EXPECT_EQ(RunCommand("timeout 10 " + command + viewer.path + " --overlay 2>&1; echo \"status $?\""),
                  std::string(viewer.name) +
                      ": the Wayland compositor offers no layer shell (wlr-layer-shell), which the overlay needs\nstatus 1\n");
    }
}

} // namespace
