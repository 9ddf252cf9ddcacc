// The screensaver mode in windows of every kind: huge, gone, moved,
// with alpha, on screens of other depths, through every transport.
#include "saver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

using namespace std::chrono_literals;

namespace {

TEST(SaverWindows, DrawWhatTheScreenShowsOfAWindowFarLargerThanItAndGoOn)
{
    constexpr int Huge = 8000;
    constexpr int ScreenWidth = 1024;
    constexpr int ScreenHeight = 768;
    XSession x;
    const unsigned long window = CreatePlainWindow(x.Connection(), Huge, Huge);
    // The middle of the window on the screen.
    const int shownLeft = Huge / 2 - ScreenWidth / 2;
    const int shownTop = Huge / 2 - ScreenHeight / 2;
    MoveWindow(x.Connection(), window, -shownLeft, -shownTop);
    const SaverIn saver(x, window, ORLUME_PATH, {"--delay", "0"});
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, Huge, Huge);
    const Area shown{shownLeft, shownTop, ScreenWidth, ScreenHeight};
    const auto wrong = [&](const Shot& shot) {
        return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, {placement.scale, placement.left - shownLeft, placement.top - shownTop});
    };
    Shot shot = WaitForPicture(x, window, shown, wrong, saver.Program());
    // Frame after frame reaches the window, for longer than it took to freeze.
    for (int frame = 0; frame < 50 && saver.Program().Running(); ++frame) {
        WaitUntil([&] { return Grab(x.Connection(), window, shown.left, shown.top, shown.width, shown.height) != shot; }, PictureTime);
        Shot next = WaitForPicture(x, window, shown, wrong, saver.Program());
        ASSERT_NE(next, shot) << "frame " << frame << saver.Said();
        shot = next;
    }
    // Memory stays that of a small window: the frame goes in bands. A frame
    // of the whole window would take 244 MiB; the program takes about 18.
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory is held back, up to 256 MiB, to
    // catch late uses, so the peak says nothing there.
    EXPECT_LT(saver.Program().MemoryKiB("VmHWM"), 64 * 1024) << saver.Said();
#endif

    // Back to a small window: the frame fits it again.
    MoveWindow(x.Connection(), window, 0, 0);
    ResizeWindow(x.Connection(), window, 400, 300);
    const TPlacement small = PlacementIn(TFrameKind::Smooth, 400, 300);
    WaitForPicture(x, window, {0, 0, 400, 300},
                   [&](const Shot& picture) { return WhatIsWrongWithFrame(picture, TFrameKind::Smooth, small); }, saver.Program());
    EXPECT_EQ(saver.Said(), "");
}

TEST(SaverWindows, DrawInTheLargestWindowTheServerTakes)
{
    constexpr int Largest = 32767;
    XSession x;
    const unsigned long window = CreatePlainWindow(x.Connection(), Largest, Largest);
    MoveWindow(x.Connection(), window, -Largest / 2, -Largest / 2);
    const SaverIn saver(x, window, ORLUME_PATH, {"--delay", "0"});
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, Largest, Largest);
    const Area shown{Largest / 2, Largest / 2, 1024, 768};
    const auto wrong = [&](const Shot& shot) {
        return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, {placement.scale, placement.left - shown.left, placement.top - shown.top});
    };
    const Shot first = WaitForPicture(x, window, shown, wrong, saver.Program());
    EXPECT_TRUE(WaitUntil([&] { return Grab(x.Connection(), window, shown.left, shown.top, shown.width, shown.height) != first; }, PictureTime))
        << saver.Said();
    kill(saver.Program().Pid(), SIGTERM);
    EXPECT_EQ(saver.Program().WaitExit(EndingTime), 0) << saver.Said();
    EXPECT_EQ(saver.Said(), "");
}

TEST(SaverWindows, EndWhenTheirWindowGoesInTheFirstMoments)
{
    XSession x;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const unsigned long window = CreatePlainWindow(x.Connection(), 320, 240);
        const SaverIn saver(x, window, QUELLET_PATH);
        DestroyWindow(x.Connection(), window);
        const std::optional<int> status = saver.Program().WaitExit(EndingTime);
        ASSERT_TRUE(status.has_value()) << "attempt " << attempt << ": the saver runs on without its window";
        // Gone before the saver found it, or after: either way it says so or ends quietly.
        if (*status == 1) EXPECT_NE(saver.Said().find("there is no window"), std::string::npos) << saver.Said();
        else EXPECT_EQ(*status, 0) << saver.Said();
    }
}

// A window of a whole large screen takes a frame in several bands: the
// window going while some are on their way, whose puts then fail, ends
// every saver drawing into it too.
TEST(SaverWindows, EndWhenTheirWindowGoesWhileFramesAreOnTheirWay)
{
    constexpr int Width = 1920;
    constexpr int Height = 1080;
    constexpr int Savers = 20;
    XSession x(24, {"-screen", "0", std::to_string(Width) + "x" + std::to_string(Height) + "x24"});
    const unsigned long window = CreatePlainWindow(x.Connection(), Width, Height);
    std::vector<std::unique_ptr<SaverIn>> savers;
    for (int each = 0; each < Savers; ++each) savers.push_back(std::make_unique<SaverIn>(x, window, ORLUME_PATH, std::vector<std::string>{"--delay", "0"}));
    // The savers' bands mix in the window: it is enough that frames come.
    WaitForPicture(x, window, {0, 0, Width, Height},
                   [](const Shot& shot) {
                       return std::any_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p != 0; }) ? "" : "all black";
                   },
                   savers.back()->Program());
    // Each saver makes its segments once it has found the window: every one
    // has it before it goes, so each ends for the window's going alone.
    for (const auto& saver : savers) {
        const ChildProcess& program = saver->Program();
        WaitUntil([&] { return !SharedMemoryCreatedBy(program.Pid()).empty() || !program.Running(); }, PictureTime);
        ASSERT_FALSE(SharedMemoryCreatedBy(saver->Program().Pid()).empty()) << saver->Said();
    }
    DestroyWindow(x.Connection(), window);
    for (int each = 0; each < Savers; ++each) {
        const std::optional<int> status = savers[each]->Program().WaitExit(EndingTime);
        ASSERT_TRUE(status.has_value()) << "saver " << each << " waits on without its window";
        EXPECT_EQ(*status, 0) << savers[each]->Said();
    }
}

// Under a compositing manager a window keeps what it holds when it moves,
// and is not exposed: the saver in a child window follows its top-level's
// moves, which change what the screen shows of it, and draws what comes on;
// until then it sends only what the screen shows.
TEST(SaverWindows, DrawWhatComesOnTheScreenWhenAnAncestorMovesUnderACompositor)
{
    XSession x;
    const ChildProcess compositor({"xcompmgr"}, -1, x.RuntimeDir() + "/compositor.stderr");
    const auto end = std::chrono::steady_clock::now() + PictureTime;
    while (!ScreenIsComposited(x.Connection()) && compositor.Running() && std::chrono::steady_clock::now() < end) Pause(20ms);
    ASSERT_TRUE(ScreenIsComposited(x.Connection())) << "xcompmgr holds the screen";
    const unsigned long topLevel = CreatePlainWindow(x.Connection(), 640, 480);
    MoveWindow(x.Connection(), topLevel, -400, 0);
    const unsigned long window = CreatePlainWindow(x.Connection(), 640, 480, topLevel);
    const SaverIn saver(x, window, ORLUME_PATH, {"--delay", "1000000"});
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, 640, 480);
    // The part on the screen first, then all of it once the top-level is on.
    const Area shown{400, 0, 240, 480};
    WaitForPicture(x, window, shown,
                   [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, {placement.scale, placement.left - shown.left, placement.top}); },
                   saver.Program());
    // The compositor keeps all of the window, so the server tells of every
    // pixel sent: the frames start where the screen shows them, not before.
    EXPECT_GT(CountDrawings(x.Connection(), window, shown.left, placement.top, placement.left + 200 * placement.scale - shown.left,
                            200 * placement.scale, 2500ms),
              0)
        << "no frame sent for the part shown alone";
    MoveWindow(x.Connection(), topLevel, 0, 0);
    WaitForPicture(x, window, {0, 0, 640, 480},
                   [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, placement); }, saver.Program());
    EXPECT_EQ(saver.Said(), "");
}

TEST(SaverWindows, DrawOpaqueBlackMarginsInAWindowWithAlpha)
{
    XSession x;
    const unsigned long window = CreateArgbWindow(x.Connection(), 640, 480);
    ASSERT_NE(window, 0u) << "the test server offers 32-bit visuals";
    const SaverIn saver(x, window, ORLUME_PATH);
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, 640, 480);
    WaitForPicture(x, window, {0, 0, 640, 480},
                   [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, placement); }, saver.Program());
    const Shot native = GrabNative(x.Connection(), window, 0, 0, 640, 480);
    EXPECT_EQ(native.At(0, 0), 0xFF000000u) << "a margin";
    EXPECT_EQ(native.At(placement.left + 7, placement.top + 7) >> 24, 0xFFu) << "the frame";
}

// The smooth viewer's frame in a window at this scale and place, at frame resolution.
std::vector<std::uint32_t> FrameOf(const Shot& shot, TPlacement placement)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) pixels.push_back(shot.At(placement.left + x * placement.scale, placement.top + y * placement.scale));
    return pixels;
}

TEST(SaverWindows, DrawTheLastFrameAgainAtOnceWhenTheWindowChanges)
{
    XSession x;
    const unsigned long window = CreatePlainWindow(x.Connection(), 640, 480);
    // The longest pause: a frame drawn again is the last one, not the next,
    // as long as the next is not due yet. Where the machine is too slow to
    // tell within the pause, the saver starts again until it can be told.
    constexpr std::chrono::seconds Pace{10};
    const auto deadline = std::chrono::steady_clock::now() + 6 * Pace;
    bool told = false;
    while (!told && std::chrono::steady_clock::now() < deadline) {
        ResizeWindow(x.Connection(), window, 640, 480);
        const auto started = std::chrono::steady_clock::now();
        const SaverIn saver(x, window, ORLUME_PATH, {"--delay", "10000000"});
        const auto expect = [&](int width, int height) {
            const TPlacement placement = PlacementIn(TFrameKind::Smooth, width, height);
            const Shot shot = WaitForPicture(x, window, {0, 0, width, height},
                                             [&](const Shot& s) { return WhatIsWrongWithFrame(s, TFrameKind::Smooth, placement); },
                                             saver.Program());
            return FrameOf(shot, placement);
        };
        const std::vector<std::uint32_t> last = expect(640, 480);
        // Whether the picture is the last frame; unknown once the next may be due.
        const auto sameFrame = [&](int width, int height) -> std::optional<bool> {
            const bool same = expect(width, height) == last;
            if (!same && std::chrono::steady_clock::now() - started >= Pace) return std::nullopt;
            return same;
        };
        ResizeWindow(x.Connection(), window, 421, 301);
        const std::optional<bool> afterResizing = sameFrame(421, 301);
        if (!afterResizing) continue;
        EXPECT_TRUE(*afterResizing) << "another frame after resizing";
        UnmapWindow(x.Connection(), window);
        MapWindow(x.Connection(), window);
        const std::optional<bool> afterMapping = sameFrame(421, 301);
        if (!afterMapping) continue;
        EXPECT_TRUE(*afterMapping) << "another frame after mapping again";
        told = true;
    }
    EXPECT_TRUE(told) << "no attempt showed the window changed before the next frame was due";
}

struct DepthCase {
    const char* name;
    int depth;
    TViewerUnderTest viewer;
};

void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.name; }

class SaverScreens : public ::testing::TestWithParam<DepthCase> {};

// Black and white stay exact at every depth; the greys where a channel has 8 bits or more.
TEST_P(SaverScreens, DrawTheFrameExactlyInTheScreensOwnPixels)
{
    XSession x(GetParam().depth);
    const unsigned long window = CreatePlainWindow(x.Connection(), 640, 480);
    const SaverIn saver(x, window, GetParam().viewer.path);
    const TPlacement placement = PlacementIn(GetParam().viewer.kind, 640, 480);
    WaitForPicture(x, window, {0, 0, 640, 480},
                   [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, GetParam().viewer.kind, placement); }, saver.Program());
    EXPECT_EQ(saver.Said(), "");
}

INSTANTIATE_TEST_SUITE_P(Depths, SaverScreens,
                         ::testing::Values(DepthCase{"quellet15", 15, Quellet},
                                           DepthCase{"quellet16", 16, Quellet},
                                           DepthCase{"orlume30", 30, Orlume},
                                           DepthCase{"quellet30", 30, Quellet}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shared memory segments a process has mapped.
int SharedSegments(const ChildProcess& program)
{
    const std::string maps = FileText("/proc/" + std::to_string(program.Pid()) + "/maps");
    int count = 0;
    for (std::size_t at = maps.find("/SYSV"); at != std::string::npos; at = maps.find("/SYSV", at + 1)) ++count;
    return count;
}

// Frames go through shared memory where the server offers it, and through
// the connection where it does not (it has no MIT-SHM, or the program reaches
// it over TCP, as from another machine, and it refuses to share memory); the
// picture is the same, and nothing is left mapped that is not used.
struct TransportCase {
    const char* name;
    std::vector<std::string> serverOptions;
    bool overTcp;
    int segments;
};

void PrintTo(const TransportCase& c, std::ostream* out) { *out << c.name; }

class SaverTransport : public ::testing::TestWithParam<TransportCase> {};

TEST_P(SaverTransport, DrawsTheSameFrameEitherWay)
{
    const TransportCase& c = GetParam();
    XSession x(24, c.serverOptions);
    std::vector<std::string> options;
    if (c.overTcp) options = {"-display", std::string("127.0.0.1") + std::getenv("DISPLAY")};
    for (const TViewerUnderTest& viewer : Viewers) {
        const unsigned long window = CreatePlainWindow(x.Connection(), 640, 480);
        const SaverIn saver(x, window, viewer.path, options);
        const TPlacement placement = PlacementIn(viewer.kind, 640, 480);
        WaitForPicture(x, window, {0, 0, 640, 480},
                       [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, placement); }, saver.Program());
        EXPECT_EQ(SharedSegments(saver.Program()), c.segments) << viewer.name;
        EXPECT_EQ(saver.Said(), "");
        DestroyWindow(x.Connection(), window);
        EXPECT_EQ(saver.Program().WaitExit(EndingTime), 0) << saver.Said();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, SaverTransport,
                         ::testing::Values(TransportCase{"SharedMemory", {}, false, 2},
                                           TransportCase{"ConnectionOnly", {"-extension", "MIT-SHM"}, false, 0},
                                           TransportCase{"OverTcp", {"-listen", "tcp"}, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaverDisplays, IsTheOneTheToolkitsOptionNames)
{
    XSession x;
    const unsigned long window = CreatePlainWindow(x.Connection(), 640, 480);
    const std::string display = std::getenv("DISPLAY");
    const ChildProcess program({"env", "DISPLAY=:9876", QUELLET_PATH, "--window-id", std::to_string(window), "-display", display}, -1,
                               SaidFile(x));
    const TPlacement placement = PlacementIn(TFrameKind::Fast, 640, 480);
    WaitForPicture(x, window, {0, 0, 640, 480}, [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Fast, placement); },
                   program);
}

// The segments a saver shares with the server go with it, however it ends:
// by a signal at once, or when its window goes.
TEST(SaverWindows, LeaveNoSharedMemoryBehind)
{
    XSession x;
    for (const char* path : {ORLUME_PATH, ORLUME_HACK_PATH, QUELLET_HACK_PATH}) {
        for (const bool bySignal : {true, false}) {
            SCOPED_TRACE(std::string(path) + (bySignal ? " ended by SIGTERM" : " ended by its window's end"));
            const unsigned long window = CreatePlainWindow(x.Connection(), 640, 480);
            const SaverIn saver(x, window, path);
            const TFrameKind kind = std::string(path).find("quellet") != std::string::npos ? TFrameKind::Fast : TFrameKind::Smooth;
            const TPlacement placement = PlacementIn(kind, 640, 480);
            WaitForPicture(x, window, {0, 0, 640, 480}, [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, kind, placement); },
                           saver.Program());
            ASSERT_FALSE(SharedMemoryCreatedBy(saver.Program().Pid()).empty()) << "frames through shared memory";
            if (bySignal) kill(saver.Program().Pid(), SIGTERM);
            else DestroyWindow(x.Connection(), window);
            EXPECT_EQ(saver.Program().WaitExit(EndingTime), 0);
            // The server lets its attachments go once it sees the connection closed.
            EXPECT_TRUE(WaitUntil([&] { return SharedMemoryCreatedBy(saver.Program().Pid()).empty(); }, EndingTime));
            if (bySignal) DestroyWindow(x.Connection(), window);
        }
    }
}

} // namespace

// A window that spans monitors shows one animation on each, centred on the
// monitor's part of the window, black around it; the root window of two
// monitors of unequal size is the case that matters most. (Where no monitor
// shows the window, below the smaller one, the server holds no pixels to
// read back.)
struct MonitorCase {
    const char* name;
    // The window in root coordinates; none: the root window itself.
    std::optional<Area> window;
};

void PrintTo(const MonitorCase& c, std::ostream* out) { *out << c.name; }

class SaverMonitors : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(SaverMonitors, DrawOneAnimationOnEachMonitorCentredOnItsPart)
{
    constexpr Area Left{0, 0, 1280, 1024};
    constexpr Area Right{1280, 0, 1024, 768};
    XSession x({{Left.width, Left.height}, {Right.width, Right.height}});
    const MonitorCase& c = GetParam();
    const Area box = c.window.value_or(Area{0, 0, Left.width + Right.width, Left.height});
    unsigned long window = ScreenRoot(x.Connection());
    if (c.window) {
        window = CreatePlainWindow(x.Connection(), box.width, box.height);
        MoveWindow(x.Connection(), window, box.left, box.top);
    }
    for (const TViewerUnderTest& viewer : Viewers) {
        // The smooth viewer at its longest pause: exposed, the window shows
        // each monitor's last frame again long before the next is due.
        constexpr std::chrono::seconds LongestPause{10};
        const auto started = std::chrono::steady_clock::now();
        const std::vector<std::string> options =
            viewer.Fast() ? std::vector<std::string>{} : std::vector<std::string>{"--delay", "10000000"};
        const SaverIn saver(x, window, viewer.path, options);
        // Each monitor's frame at its own size, one pixel a frame pixel.
        std::vector<std::vector<std::uint32_t>> frames;
        // Each monitor's part and the picture it showed.
        std::vector<std::pair<Area, Shot>> shown;
        for (const Area& monitor : {Left, Right}) {
            // The monitor's part of the window, in the window's coordinates.
            const int left = std::max(monitor.left, box.left);
            const int top = std::max(monitor.top, box.top);
            const Area part{left - box.left, top - box.top, std::min(monitor.left + monitor.width, box.left + box.width) - left,
                            std::min(monitor.top + monitor.height, box.top + box.height) - top};
            const TPlacement placement = PlacementIn(viewer.kind, part.width, part.height);
            const Shot shot = WaitForPicture(
                x, window, part, [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, placement); },
                saver.Program());
            shown.emplace_back(part, shot);
            const auto [frameWidth, frameHeight] = viewer.Fast() ? std::pair{80, 60} : std::pair{200, 200};
            std::vector<std::uint32_t>& frame = frames.emplace_back();
            for (int y = 0; y < frameHeight; ++y)
                for (int x = 0; x < frameWidth; ++x)
                    frame.push_back(shot.At(placement.left + x * placement.scale, placement.top + y * placement.scale));
        }
        // Blobs of their own: the two pictures differ.
        EXPECT_NE(frames[0], frames[1]) << viewer.name;
        // Where the machine is too slow to tell within the pause, this is not told.
        if (!viewer.Fast() && std::chrono::steady_clock::now() - started < LongestPause / 2) {
            RunCommand("xrefresh -black");
            for (const auto& [part, last] : shown) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(started + LongestPause - std::chrono::steady_clock::now());
                const auto again = [&] { return Grab(x.Connection(), window, part.left, part.top, part.width, part.height) == last; };
                EXPECT_TRUE(WaitUntil(again, left))
                    << "the monitor at " << part.left << " shows no frame again after it was exposed";
            }
        }
        kill(saver.Program().Pid(), SIGTERM);
        EXPECT_EQ(saver.Program().WaitExit(EndingTime), 0) << saver.Said();
        EXPECT_EQ(saver.Said(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(TwoMonitors, SaverMonitors,
                         ::testing::Values(MonitorCase{"RootWindow", std::nullopt},
                                           MonitorCase{"WindowAcrossTheSeam", Area{1000, 100, 600, 800}}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The first line of white in a picture: how far it reaches from the left
// (0 for none), and how many rows it takes.
struct FirstLine {
    int right = 0;
    int height = 0;
};

FirstLine FirstLineOf(const Shot& shot)
{
    FirstLine line;
    for (int y = 0; y < shot.height; ++y) {
        int right = 0;
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) == 0xFFFFFF) right = x + 1;
        if (right == 0 && line.height > 0) break;
        if (right == 0) continue;
        ++line.height;
        line.right = std::max(line.right, right);
    }
    return line;
}

} // namespace

// With --fps on two monitors the figures are the first animation's frames a
// second, not those of both; and as they change, what they showed before
// goes. The window's part on the first monitor is low and wide, so that the
// figures lie beside its frame, not over it.
TEST(SaverMonitorsWithFps, CountTheFirstAnimationsFramesAndLeaveNothingOfTheFiguresBefore)
{
    constexpr Area Left{0, 0, 1280, 1024};
    constexpr Area Right{1280, 0, 1024, 768};
    constexpr Area Box{780, 100, 1000, 300};
    XSession x({{Left.width, Left.height}, {Right.width, Right.height}});
    const unsigned long window = CreatePlainWindow(x.Connection(), Box.width, Box.height);
    MoveWindow(x.Connection(), window, Box.left, Box.top);
    // 120 ms a frame: under 10 frames a second, one digit before the point,
    // where the frames of both animations would make two.
    const SaverIn saver(x, window, ORLUME_PATH, {"--fps", "--delay", "120000"});
    const Area part{0, 0, Left.width - Box.left, Box.height};
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, part.width, part.height);
    constexpr int CornerHeight = 44;
    ASSERT_GE(part.height - placement.top - 200 * placement.scale, CornerHeight) << "a margin below the frame for the figures";
    WaitForPicture(x, window, {0, 0, part.width, part.height - CornerHeight},
                   [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, placement); }, saver.Program());
    const auto corner = [&] { return Grab(x.Connection(), window, 0, part.height - CornerHeight, placement.left, CornerHeight); };
    Shot first;
    WaitUntil([&] { return FirstLineOf(first = corner()).height > 0 || !saver.Program().Running(); }, PictureTime, 50ms);
    // "FPS: 8.3", a margin from the edge: eight characters of five cells and
    // a gap between them, in cells a seventh of the line's height.
    constexpr int Margin = 4;
    constexpr int CellsAcross = 8 * 5 + 7;
    const auto figureFits = [&](const Shot& shot) {
        const FirstLine line = FirstLineOf(shot);
        return line.height > 0 && line.right <= Margin + CellsAcross * (line.height / 7);
    };
    EXPECT_TRUE(figureFits(first)) << "the frames of both animations counted" << saver.Said();
    // The figures change within a few periods: a cell lit before is dark then.
    Shot later;
    const bool cleared = WaitUntil(
        [&] {
            later = corner();
            for (std::size_t each = 0; each < first.pixels.size(); ++each)
                if (first.pixels[each] == 0xFFFFFF && later.pixels.size() == first.pixels.size() && later.pixels[each] == 0) return true;
            return !saver.Program().Running();
        },
        PictureTime, 50ms);
    EXPECT_TRUE(cleared) << "the figures before stay";
    EXPECT_TRUE(figureFits(later)) << "the frames of both animations counted";
    EXPECT_TRUE(saver.Program().Running()) << saver.Said();
}
