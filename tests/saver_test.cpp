// The screensaver mode of both viewers, each program drawing into a plain
// window: its picture, its pace, its options and its ends.
#include "saver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

using namespace std::chrono_literals;

namespace {

// At this size the fast viewer's 80 x 60 field fills the window at scale 8, while the smooth
// viewer's 200 x 200 frame fits twice and leaves 120 pixels at each side and 40 above and below.
constexpr int WindowWidth = 640;
constexpr int WindowHeight = 480;

// How the test names the window to the viewer. The settings dialog's
// preview gives both --root and --window-id.
struct SaverCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within an instantiation.
    const char* name;
    TViewerUnderTest viewer;
    TProgramKind program;
    TWindowNaming naming;
};

// GoogleTest finds this by the argument's type and prints the name; otherwise it would show the
// bytes of the struct.
void PrintTo(const SaverCase& c, std::ostream* out) { *out << c.name; }

// A plain X window, as a screensaver framework makes one, and a viewer drawing into it.
class Saver : public ::testing::TestWithParam<SaverCase> {
protected:
    // Only the window is made here. The viewer waits for StartViewer, because the tests give it
    // different options.
    void SetUp() override
    {
        window_ = CreatePlainWindow(x_.Connection(), WindowWidth, WindowHeight);
    }

    void StartViewer(std::vector<std::string> extra = {})
    {
        const SaverCase& c = GetParam();
        // The optional is filled only now, when the parameter and the options are known. A second
        // call would destroy the first viewer's object before making another.
        saver_.emplace(x_, window_, PathOf(c.viewer, c.program), std::move(extra), c.naming);
    }
    // Valid only after StartViewer, since it reads the optional without a check.
    const ChildProcess& Program() const { return saver_->Program(); }

    // The defaults are the size the window starts with; a test that resizes it has to pass the new
    // size.
    Shot Picture(int width = WindowWidth, int height = WindowHeight) const
    {
        return Grab(x_.Connection(), window_, 0, 0, width, height);
    }

    // An empty answer means that the picture is right, which is what WaitForPicture waits for.
    std::string WhatIsWrong(const Shot& shot, int scale, int left, int top) const
    {
        return WhatIsWrongWithFrame(shot, GetParam().viewer.kind, {scale, left, top});
    }

    // Waits until the picture is right, and returns it.
    Shot ExpectPicture(int scale, int left, int top, int width = WindowWidth, int height = WindowHeight)
    {
        // A picture that never comes right is recorded as a failure but does not end the test: the
        // last picture grabbed is returned all the same. That is why the loops further down ask
        // HasFailure.
        return WaitForPicture(x_, window_, {0, 0, width, height},
                              [&](const Shot& shot) { return WhatIsWrong(shot, scale, left, top); }, Program());
    }

    void ExpectChanging(const Shot& from)
    {
        EXPECT_TRUE(WaitUntil([&] { return Picture() != from; }, PictureTime)) << "the blobs move";
    }

    std::string Said() const { return SaidIn(x_); }

    // The scale and offset the frame must take in a window of this size.
    std::tuple<int, int, int> Placement(int width, int height) const
    {
        const auto [scale, left, top] = PlacementIn(GetParam().viewer.kind, width, height);
        return {scale, left, top};
    }

    XSession x_;
    unsigned long window_ = 0;
    std::optional<SaverIn> saver_;
};

TEST_P(Saver, DrawsTheFrameEnlargedAndCentredOnBlackAndEndsOnTerm)
{
    StartViewer();
    const auto [scale, left, top] = Placement(WindowWidth, WindowHeight);
    // The sizes the framework's 640 x 480 window gives: 2 at 120, 40 and 8 at 0, 0.
    EXPECT_EQ(scale, GetParam().viewer.Fast() ? 8 : 2);
    EXPECT_EQ(left, GetParam().viewer.Fast() ? 0 : 120);
    EXPECT_EQ(top, GetParam().viewer.Fast() ? 0 : 40);
    const Shot first = ExpectPicture(scale, left, top);
    ExpectChanging(first);
    // The viewer is started through env, which replaces itself with the program, so this process
    // id is the viewer's own. An empty result means that no window is found under it.
    EXPECT_EQ(RunCommand("xdotool search --pid " + std::to_string(Program().Pid()) + " 2>/dev/null"), "")
        << "no window of its own";
    kill(Program().Pid(), SIGTERM);
    // Status 0 shows that the viewer caught the signal and left in order. If it has not ended in
    // time the optional is empty, which does not equal 0 either.
    EXPECT_EQ(Program().WaitExit(EndingTime), 0) << Said();
}

// The smooth viewer's pause is the user's to set; the fast viewer keeps its 100 ms.
class SmoothSaver : public Saver {};

TEST_P(SmoothSaver, EndsOnTermAtOnceEvenDuringALongPause)
{
    // The delay is in microseconds.
    StartViewer({"--delay", "5000000"});
    const auto [scale, left, top] = Placement(WindowWidth, WindowHeight);
    ExpectPicture(scale, left, top);  // the first frame, then five seconds' pause
    // ExpectPicture returns as soon as the frame is right, so most of the pause still lies ahead
    // when the signal is sent.
    kill(Program().Pid(), SIGTERM);
    EXPECT_EQ(Program().WaitExit(EndingTime), 0) << Said();
}

// The rows of the picture that hold white, parted into bands of rows next to each other: lines of text.
std::vector<int> HeightsOfWhiteBands(const Shot& shot)
{
    std::vector<int> heights;
    int band = 0;
    // Goes one row beyond the last, which counts as not white, so that a band touching the bottom
    // edge is closed and recorded too. The test of y comes first and keeps that extra row from
    // being read. White rows 3 to 16 and 20 to 33 give {14, 14}.
    for (int y = 0; y <= shot.height; ++y) {
        const bool white = y < shot.height && std::count(shot.pixels.begin() + y * shot.width,
                                                         shot.pixels.begin() + (y + 1) * shot.width, 0xFFFFFFu) > 0;
        if (white) ++band;
        else if (band > 0) heights.push_back(std::exchange(band, 0));
    }
    return heights;
}

TEST_P(SmoothSaver, ShowsTheFrameRateAndLoadInTheBottomLeftCornerWithFps)
{
    StartViewer({"--fps"});
    const auto [scale, left, top] = Placement(WindowWidth, WindowHeight);
    constexpr int CornerHeight = 40;
    // At scale 2 the frame is 400 rows high and starts at row 40, so 480 - 40 - 400 leaves just
    // the 40 rows needed.
    ASSERT_GE(WindowHeight - top - 200 * scale, CornerHeight) << "a margin below the frame for the figures";
    // The bottom rows are left out of this check, because white figures there would not match the
    // black margin that the frame check expects.
    ExpectPicture(scale, left, top, WindowWidth, WindowHeight - CornerHeight);
    // Two lines, the frames a second and the load, each as tall as a 14-pixel font at the least.
    const auto lines = [&] { return HeightsOfWhiteBands(Grab(x_.Connection(), window_, 0, WindowHeight - CornerHeight, 200, CornerHeight)); };
    // The figures may come later than the first frame, so this waits for both lines, and gives up
    // early if the program has ended.
    WaitUntil([&] { return lines().size() == 2 || !Program().Running(); }, PictureTime, 50ms);
    const std::vector<int> heights = lines();
    // Must stop the test on failure, since both elements are read next.
    ASSERT_EQ(heights.size(), 2u) << Said();
    EXPECT_GE(heights[0], 14);
    EXPECT_GE(heights[1], 14);
    EXPECT_TRUE(Program().Running()) << Said();
}

TEST_P(Saver, FollowsTheWindowWhenItsSizeChanges)
{
    StartViewer();
    const auto [scale, left, top] = Placement(WindowWidth, WindowHeight);
    // Seeing the right picture at the first size makes sure that the viewer has to react to the
    // change, not merely start at the new size.
    ExpectPicture(scale, left, top);
    ResizeWindow(x_.Connection(), window_, 421, 301);  // odd margins: offsets round down
    // At 421 x 301 the fast viewer's frame fits 5 times as 400 x 300, and the margins of 21 and 1
    // give offsets 10 and 0. The smooth one fits once, and 221 and 101 give 110 and 50.
    const auto [smaller, smallerLeft, smallerTop] = Placement(421, 301);
    ExpectPicture(smaller, smallerLeft, smallerTop, 421, 301);
}

TEST_P(Saver, EndsWhenTheWindowGoesAway)
{
    StartViewer();
    const auto [scale, left, top] = Placement(WindowWidth, WindowHeight);
    ExpectPicture(scale, left, top);
    DestroyWindow(x_.Connection(), window_);
    // A window that is gone is an ordinary end, with status 0, unlike the lost display in the next
    // test.
    EXPECT_EQ(Program().WaitExit(EndingTime), 0) << Said();
}

TEST_P(Saver, EndsWithAMessageWhenTheDisplayGoesAway)
{
    StartViewer();
    const auto [scale, left, top] = Placement(WindowWidth, WindowHeight);
    ExpectPicture(scale, left, top);
    // From here on the test makes no more X calls; it only waits for the process and reads its
    // words from the file.
    x_.KillServer();
    const std::optional<int> status = Program().WaitExit(EndingTime);
    // Stops the test when there is no status, because the next check dereferences it.
    ASSERT_TRUE(status.has_value()) << "the program hangs";
    EXPECT_EQ(*status, 1) << Said();
    const std::string program = GetParam().viewer.name;
    // A backward search from position 0 can match only at the start, so this asks whether the text
    // begins with these words. The display's number, which follows, is left open.
    EXPECT_EQ(Said().rfind(program + ": the X11 connection to display ':", 0), 0u) << Said();
}

// The share of a picture's white frame pixels whose every neighbour within
// four pixels is white too. Filled shapes soon merge into areas where most
// of it is; an outline, a band a few pixels wide, keeps it low.
double FilledShare(const Shot& shot, int scale)
{
    // The neighbourhood is a square of 9 x 9 frame pixels, so a straight band up to eight wide has
    // no inside at all, while a white area of 40 x 30 has 32 x 22 inside, a share of about 0.59.
    constexpr int Reach = 4;
    const int width = shot.width / scale;
    const int height = shot.height / scale;
    const auto whiteAt = [&](int x, int y) {
        // Reads the top left pixel of each enlarged block, which holds only for a frame that
        // starts at 0, 0, as the fast viewer's does in this window. Places beyond the edge count
        // as not white, so pixels within four of it are never inside.
        return x >= 0 && y >= 0 && x < width && y < height && shot.At(x * scale, y * scale) == 0xFFFFFFu;
    };
    int white = 0;
    int inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!whiteAt(x, y)) continue;
            ++white;
            bool surrounded = true;
            for (int dy = -Reach; dy <= Reach; ++dy)
                for (int dx = -Reach; dx <= Reach; ++dx) surrounded = surrounded && whiteAt(x + dx, y + dy);
            if (surrounded) ++inside;
        }
    // A picture without white has share 0 instead of a division by zero.
    return white == 0 ? 0.0 : static_cast<double>(inside) / white;
}

// A suite of its own, so that it can be instantiated with fast viewer cases alone. The tests
// written for Saver are not repeated for it.
class FastSaver : public Saver {};

TEST_P(FastSaver, DrawsOutlinesByDefault)
{
    constexpr int Frames = 20;
    const auto [scale, left, top] = Placement(WindowWidth, WindowHeight);
    StartViewer();
    Shot shot = ExpectPicture(scale, left, top);
    // Checks keep going after a failure, so without HasFailure a stuck viewer would use up the
    // waiting time again for each remaining frame.
    for (int frame = 0; frame < Frames && !HasFailure(); ++frame) {
        EXPECT_LT(FilledShare(shot, scale), 0.3) << "frame " << frame;
        ExpectChanging(shot);
        shot = ExpectPicture(scale, left, top);
    }
}

TEST_P(FastSaver, SolidFillsTheShapes)
{
    const auto [scale, left, top] = Placement(WindowWidth, WindowHeight);
    StartViewer({"--solid"});
    // The shapes need not have merged in the first frame, so the loop below follows the animation
    // until enough is filled, the time is up or a check has failed.
    const auto deadline = std::chrono::steady_clock::now() + PictureTime;
    Shot shot = ExpectPicture(scale, left, top);
    while (FilledShare(shot, scale) < 0.4 && std::chrono::steady_clock::now() < deadline && !HasFailure()) {
        ExpectChanging(shot);
        shot = ExpectPicture(scale, left, top);
    }
    // Decides on the last picture, so running out of time fails here.
    EXPECT_GE(FilledShare(shot, scale), 0.4) << "merged shapes, filled";
}

// A pace: the time between frames that the options ask for.
struct PaceCase {
    const char* name;
    TViewerUnderTest viewer;
    std::vector<std::string> options;
    // Has to agree with the options by hand: "200000" microseconds there is 200ms here.
    std::chrono::milliseconds pause;
};

void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

class SaverPace : public ::testing::TestWithParam<PaceCase> {};

// Frames counted as the X server sees them arrive. No more than the pause
// allows; and at least a quarter of that, which only a stalled program misses.
TEST_P(SaverPace, DrawsFramesAtThePauseItIsGiven)
{
    constexpr std::chrono::seconds Counted{3};
    XSession x;
    const unsigned long window = CreatePlainWindow(x.Connection(), WindowWidth, WindowHeight);
    const PaceCase& c = GetParam();
    const SaverIn saver(x, window, c.viewer.path, c.options);
    const ChildProcess& program = saver.Program();
    const TPlacement placement = PlacementIn(c.viewer.kind, WindowWidth, WindowHeight);
    // The first frame, then the count.
    WaitUntil([&] { return Grab(x.Connection(), window, 0, 0, 1, 1).At(0, 0) != 0xFFFFFFu; }, PictureTime);
    // The margins are the same on both sides, so taking each off twice leaves just the frame: 400
    // x 400 for the smooth viewer and the whole window for the fast one.
    const int frames = CountDrawings(x.Connection(), window, placement.left, placement.top,
                                     WindowWidth - 2 * placement.left, WindowHeight - 2 * placement.top, Counted);
    // Dividing the two durations gives a plain number. A pause of 100 ms allows 30 + 2 = 32 frames
    // and asks for at least 8; 10 ms allows 302 and asks for 75; 200 ms allows 17 and asks for 4.
    const int most = static_cast<int>(Counted / c.pause) + 2;
    EXPECT_LE(frames, most) << SaidIn(x);
    EXPECT_GE(frames, most / 4) << SaidIn(x);
    EXPECT_TRUE(program.Running()) << SaidIn(x);
}

INSTANTIATE_TEST_SUITE_P(EachViewer, SaverPace,
                         ::testing::Values(PaceCase{"quellet", Quellet, {}, 100ms},
                                           PaceCase{"quelletSolid", Quellet, {"--solid"}, 100ms},
                                           PaceCase{"orlumeDefault", Orlume, {}, 10ms},
                                           PaceCase{"orlumeDelay200ms", Orlume, {"--delay", "200000"}, 200ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pace the settings dialog can give, from none at all to the longest.
struct Pace {
    const char* name;
    TViewerUnderTest viewer;
    std::vector<std::string> options;
};

void PrintTo(const Pace& pace, std::ostream* out) { *out << pace.name; }

// The ending signals end the mode at once whatever it is doing: pausing,
// drawing, or waiting on a server that does not read.
class SaverEnding : public ::testing::TestWithParam<std::tuple<Pace, int>> {
protected:
    void SetUp() override
    {
        window_ = CreatePlainWindow(x_.Connection(), WindowWidth, WindowHeight);
        // Unlike Saver, this fixture starts the viewer at once, since the pace already holds its
        // options. The first part of the parameter is the pace, the second the signal.
        saver_.emplace(x_, window_, std::get<0>(GetParam()).viewer.path, std::get<0>(GetParam()).options);
    }

    // Waits for the first frame: black on the white window.
    void ExpectDrawing()
    {
        // Any black pixel will do. The frame is not checked in full here, only that the viewer has
        // begun to draw.
        const auto drawn = [&] {
            const Shot shot = Grab(x_.Connection(), window_, 0, 0, WindowWidth, WindowHeight);
            return std::find(shot.pixels.begin(), shot.pixels.end(), 0u) != shot.pixels.end();
        };
        // Also stops waiting when the program has ended, so that an early exit is reported at once
        // with its words.
        WaitUntil([&] { return drawn() || !Program().Running(); }, PictureTime);
        ASSERT_TRUE(drawn()) << Said();
        ASSERT_TRUE(Program().Running()) << Said();
    }

    std::string Said() const { return SaidIn(x_); }

    const ChildProcess& Program() const { return saver_->Program(); }

    XSession x_;
    unsigned long window_ = 0;
    std::optional<SaverIn> saver_;
};

TEST_P(SaverEnding, EndsAtOnceOnTheSignalWithStatusZero)
{
    ExpectDrawing();
    kill(Program().Pid(), std::get<1>(GetParam()));
    EXPECT_EQ(Program().WaitExit(EndingTime), 0) << Said();
}

TEST_P(SaverEnding, EndsOnTheSignalWhileTheServerIsStopped)
{
    ExpectDrawing();
    // Until ResumeServer the test must not ask the server for anything either, as no answer would
    // come.
    x_.SuspendServer();
    // Once the server reads nothing, a drawing program soon waits on it.
    EXPECT_TRUE(Program().WaitUntilIdle(PictureTime));
    kill(Program().Pid(), std::get<1>(GetParam()));
    // The status is taken before the server runs again. The other way round, a viewer that ended
    // only once the server read its requests would pass as well.
    const std::optional<int> status = Program().WaitExit(EndingTime);
    x_.ResumeServer();
    EXPECT_EQ(status, 0) << Said();
}

// Another client holding the server grabbed stops the saver's drawing as a
// stopped server does; a few paces show it.
class SaverEndingInAGrab : public SaverEnding {};

TEST_P(SaverEndingInAGrab, EndsOnTheSignalWhileAnotherClientGrabsTheServer)
{
    ExpectDrawing();
    // While the grab lasts the server handles requests from this connection only, so those of the
    // viewer stay unanswered though the server itself runs.
    GrabServer(x_.Connection());
    EXPECT_TRUE(Program().WaitUntilIdle(PictureTime));
    kill(Program().Pid(), std::get<1>(GetParam()));
    // Taken before the grab is released, so that the release cannot be what lets the viewer end.
    const std::optional<int> status = Program().WaitExit(EndingTime);
    UngrabServer(x_.Connection());
    EXPECT_EQ(status, 0) << Said();
}

// Six paces with three signals make 18 cases for each test of the suite.
INSTANTIATE_TEST_SUITE_P(
    EachPaceEachSignal, SaverEnding,
    ::testing::Combine(::testing::Values(Pace{"orlumeDelay0", Orlume, {"--delay", "0"}},
                                         Pace{"orlumeDelay1", Orlume, {"--delay", "1"}},
                                         Pace{"orlumeDefault", Orlume, {}},
                                         Pace{"orlumeLongest", Orlume, {"--delay", "10000000"}},
                                         Pace{"quellet", Quellet, {}},
                                         Pace{"quelletSolid", Quellet, {"--solid"}}),
                       ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
    [](const auto& info) {
        // Gives names such as orlumeDelay0_TERM: sigabbrev_np leaves out the SIG.
        return std::string(std::get<0>(info.param).name) + "_" + sigabbrev_np(std::get<1>(info.param));
    });

// Signal after signal, until the saver has ended: status 0 every time.
class SaverEndingInAStorm : public SaverEnding {};

TEST_P(SaverEndingInAStorm, EndsWithStatusZero)
{
    constexpr int MostSignals = 20000;
    ExpectDrawing();
    // The limit keeps a viewer that never ends from holding the test for ever: 20000 signals with
    // 100 microseconds between them take at least two seconds. Signals stop once the program is
    // seen to have ended.
    for (int sent = 0; sent < MostSignals && Program().Running(); ++sent) {
        kill(Program().Pid(), std::get<1>(GetParam()));
        std::this_thread::sleep_for(100us);
    }
    // Signals that arrive while the viewer is already on its way out must not change its status.
    EXPECT_EQ(Program().WaitExit(EndingTime), 0) << Said();
}

INSTANTIATE_TEST_SUITE_P(
    SomePaces, SaverEndingInAStorm,
    ::testing::Combine(::testing::Values(Pace{"orlumeDelay0", Orlume, {"--delay", "0"}}, Pace{"quellet", Quellet, {}}),
                       ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + sigabbrev_np(std::get<1>(info.param));
    });

// With a single signal the name of the pace is enough to keep the test names apart.
INSTANTIATE_TEST_SUITE_P(
    SomePaces, SaverEndingInAGrab,
    ::testing::Combine(::testing::Values(Pace{"orlumeDelay0", Orlume, {"--delay", "0"}}, Pace{"quellet", Quellet, {}}),
                       ::testing::Values(SIGTERM)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name); });

// Starting as a screensaver with what cannot work.
TEST(SaverStart, RefusesWhatCannotWork)
{
    XSession x;
    const auto run = [](const std::string& words) { return RunCommand("timeout 10 " + words + " 2>&1; echo \"status $?\""); };
    EXPECT_EQ(run(std::string(ORLUME_PATH) + " --window-id nope"),
              "orlume: 'nope' is not a window id\nTry 'orlume --help' for more.\nstatus 2\n");
    EXPECT_EQ(run(std::string(ORLUME_PATH) + " --root --delay -1").rfind("orlume: the delay must be", 0), 0u);
    // The screensaver program alone has no window of its own to open.
    EXPECT_EQ(run(ORLUME_HACK_PATH), "orlume: this program has no window of its own to open: give --root, --window-id ID, "
                                     "--background or --overlay\nTry 'orlume --help' for more.\nstatus 2\n");
    EXPECT_EQ(run(std::string("env XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=wayland-0 ") + ORLUME_HACK_PATH + " --background"),
              "orlume: cannot connect to the Wayland compositor 'wayland-0'\nstatus 1\n");
    EXPECT_EQ(run(std::string(QUELLET_PATH) + " --background --root"),
              "quellet: --background draws in windows of its own, not with --root, --window-id or --overlay\n"
              "Try 'quellet --help' for more.\nstatus 2\n");
    EXPECT_EQ(run(std::string(ORLUME_PATH) + " --overlay --background"),
              "orlume: --background draws in windows of its own, not with --root, --window-id or --overlay\n"
              "Try 'orlume --help' for more.\nstatus 2\n");
    EXPECT_EQ(run(std::string(QUELLET_HACK_PATH) + " --overlay --window-id 42"),
              "quellet: --overlay draws in windows of its own, not with --root, --window-id or --background\n"
              "Try 'quellet --help' for more.\nstatus 2\n");
    EXPECT_EQ(run(std::string(QUELLET_HACK_PATH) + " --solid").rfind("quellet: option '--solid' needs --root, --window-id, --background or --overlay", 0), 0u);
    EXPECT_EQ(run(std::string(ORLUME_PATH) + " --delay 100").rfind("orlume: option '--delay' needs --root, --window-id, --background or --overlay", 0), 0u);
    EXPECT_EQ(run(std::string(ORLUME_PATH) + " --fps").rfind("orlume: option '--fps' needs --root, --window-id, --background or --overlay", 0), 0u);
    EXPECT_EQ(run(std::string(QUELLET_PATH) + " --solid").rfind("quellet: option '--solid' needs --root, --window-id, --background or --overlay", 0), 0u);
    // An option's value is never the next option; ending the background draws nothing, so it takes no
    // option that says how to draw.
    const std::pair<std::string, std::string> refused[] = {
        {std::string(ORLUME_PATH) + " --delay --root", "orlume: option '--delay' needs a value, not '--root'"},
        {std::string(QUELLET_HACK_PATH) + " --window-id --fps", "quellet: option '--window-id' needs a value, not '--fps'"},
        {std::string(ORLUME_PATH) + " --stop-background --delay 5",
         "orlume: option '--delay' has no use with --stop-background, which draws nothing"},
        {std::string(ORLUME_HACK_PATH) + " --fps --stop-background",
         "orlume: option '--fps' has no use with --stop-background, which draws nothing"},
        {std::string(QUELLET_PATH) + " --stop-background --solid",
         "quellet: option '--solid' has no use with --stop-background, which draws nothing"},
        {std::string(QUELLET_PATH) + " --window-id 42 --stop-background",
         "quellet: --stop-background ends the background, and draws nothing"},
        {std::string(ORLUME_PATH) + " --background --idle 60",
         "orlume: option '--idle' goes with --overlay, which it starts when the session is idle"},
        {std::string(QUELLET_HACK_PATH) + " --idle 60 --root",
         "quellet: option '--idle' goes with --overlay, which it starts when the session is idle"},
    };
    for (const auto& [words, said] : refused) {
        const std::string name = said.substr(0, said.find(':'));
        EXPECT_EQ(run(words), said + "\nTry '" + name + " --help' for more.\nstatus 2\n") << words;
    }
    EXPECT_EQ(run(std::string(ORLUME_PATH) + " --overlay --idle 0").rfind("orlume: ", 0), 0u);
    EXPECT_NE(run(std::string(ORLUME_PATH) + " --overlay --idle 0").find("status 2\n"), std::string::npos);
    // Where no GNOME idle monitor answers (no session bus here), --idle is refused.
    const std::string noGnome = run(std::string("env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent ") + ORLUME_PATH + " --overlay --idle 5");
    EXPECT_EQ(noGnome.rfind("orlume: ", 0), 0u) << noGnome;
    EXPECT_NE(noGnome.find("elsewhere an idle manager starts the overlay"), std::string::npos) << noGnome;
    EXPECT_NE(noGnome.find("status 1\n"), std::string::npos) << noGnome;
    const std::string missing = run(std::string(QUELLET_PATH) + " --window-id 0x7fffff0");
    EXPECT_EQ(missing.rfind("quellet: there is no window 0x7fffff0 on display", 0), 0u) << missing;
    EXPECT_NE(missing.find("status 1\n"), std::string::npos) << missing;
    // A window of 24 bits whose colours go through a colour map takes no frames.
    const unsigned long directColour = CreateDirectColourWindow(x.Connection(), 64, 64);
    ASSERT_NE(directColour, 0u);
    const std::string mapped = run(std::string(ORLUME_PATH) + " --window-id " + std::to_string(directColour));
    EXPECT_NE(mapped.find(" has 24-bit colour; the frames need a true-colour visual of 15 bits or more\nstatus 1\n"), std::string::npos)
        << mapped;
    EXPECT_EQ(run(std::string("env -u DISPLAY ") + ORLUME_PATH + " --root"),
              "orlume: no display to open: DISPLAY is not set\nstatus 1\n");
    const std::string badVariable = run(std::string("env XSCREENSAVER_WINDOW=junk ") + QUELLET_PATH + " --root");
    EXPECT_EQ(badVariable.rfind("quellet: XSCREENSAVER_WINDOW names no window: 'junk'", 0), 0u) << badVariable;
}

// Eight cases for each Saver test, which between them cover the four ways of naming the window and
// both kinds of program for both viewers.
INSTANTIATE_TEST_SUITE_P(
    EachViewerEachNaming, Saver,
    ::testing::Values(SaverCase{"orlumeWindowId", Orlume, TProgramKind::Window, TWindowNaming::WindowId},
                      SaverCase{"orlumeRoot", Orlume, TProgramKind::Window, TWindowNaming::RootWithScreensaverWindow},
                      SaverCase{"orlumePreview", Orlume, TProgramKind::Window, TWindowNaming::RootAndWindowId},
                      SaverCase{"quelletWindowIdHex", Quellet, TProgramKind::Window, TWindowNaming::WindowIdHex},
                      SaverCase{"quelletRoot", Quellet, TProgramKind::Window, TWindowNaming::RootWithScreensaverWindow},
                      // The screensaver programs that frameworks start, which load no toolkit.
                      SaverCase{"orlumeProgramRoot", Orlume, TProgramKind::Screensaver, TWindowNaming::RootWithScreensaverWindow},
                      SaverCase{"orlumeProgramPreview", Orlume, TProgramKind::Screensaver, TWindowNaming::RootAndWindowId},
                      SaverCase{"quelletProgramWindowId", Quellet, TProgramKind::Screensaver, TWindowNaming::WindowId}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(EachNaming, FastSaver,
                         ::testing::Values(SaverCase{"quelletWindowIdHex", Quellet, TProgramKind::Window, TWindowNaming::WindowIdHex},
                                           SaverCase{"quelletRoot", Quellet, TProgramKind::Window, TWindowNaming::RootWithScreensaverWindow},
                                           SaverCase{"quelletProgramRoot", Quellet, TProgramKind::Screensaver, TWindowNaming::RootWithScreensaverWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(EachNaming, SmoothSaver,
                         ::testing::Values(SaverCase{"orlumeWindowId", Orlume, TProgramKind::Window, TWindowNaming::WindowId},
                                           SaverCase{"orlumeRoot", Orlume, TProgramKind::Window, TWindowNaming::RootWithScreensaverWindow},
                                           SaverCase{"orlumeProgramRoot", Orlume, TProgramKind::Screensaver, TWindowNaming::RootWithScreensaverWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
