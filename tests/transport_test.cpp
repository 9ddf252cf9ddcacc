// How the smooth viewer's picture reaches the X server, read back from it.
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// How the smooth viewer's frames reach the server: straight into a window
// of their own through shared memory, in the window's own pixels (on a
// 30-bit screen too), or painted by the toolkit where the server cannot
// share memory (it has no MIT-SHM, or the program reaches it over TCP, as
// from another machine); at the toolkit's scale factors; on the display
// -display names while DISPLAY names one that is not there.
enum class DisplayNamed { ByEnvironment, ByOption, OverTcp };

struct SurfaceCase {
    const char* name;
    std::vector<std::string> serverOptions;
    std::vector<std::string> environment;
    // Device pixels to a picture pixel, each way.
    int scale;
    bool ownWindow;
    DisplayNamed display = DisplayNamed::ByEnvironment;
    int depth = 24;
};

void PrintTo(const SurfaceCase& c, std::ostream* out) { *out << c.name; }

class SmoothPicture : public Viewer, public ::testing::WithParamInterface<SurfaceCase> {
protected:
    SmoothPicture() : Viewer(GetParam().serverOptions, GetParam().depth) {}

    // Says what is wrong with the picture at the scale: each picture pixel a
    // sharp block, the blocks a frame of bands, the background around them.
    std::string WhatIsWrongWithScaledBands(const Shot& shot, std::uint32_t background) const
    {
        const int scale = GetParam().scale;
        return WhatIsWrongWithFrame(Crop(shot, 0, 0, 320 * scale, 240 * scale), TFrameKind::Smooth, {scale, 0, 0}, background);
    }
    // The window over the picture's area that the frames are put into, if there is one.
    std::optional<WindowBox> Surface() const
    {
        const int side = 200 * GetParam().scale;
        for (const WindowBox& child : ChildWindows(x_.Connection(), window_))
            if (child.area == Area{0, 0, side, side}) return child;
        return std::nullopt;
    }
};

TEST_P(SmoothPicture, IsSharpOverTheBackgroundAndComesBackWhenUncovered)
{
    const SurfaceCase& c = GetParam();
    const std::string display = std::getenv("DISPLAY");
    std::vector<std::string> command{"env"};
    command.insert(command.end(), c.environment.begin(), c.environment.end());
    if (c.display == DisplayNamed::ByOption) command.push_back("DISPLAY=:987");
    command.push_back(ORLUME_PATH);
    if (c.display == DisplayNamed::ByOption) command.insert(command.end(), {"-display", display});
    if (c.display == DisplayNamed::OverTcp) command.insert(command.end(), {"-display", "127.0.0.1" + display});
    Start(command);
    const int width = ClientWidth * c.scale;
    const int height = ClientHeight * c.scale;
    const std::uint32_t background = Window(width, height).At(10, 10);
    Key("space");
    const Shot shot = WaitForPicture([&](const Shot& now) { return WhatIsWrongWithScaledBands(now, background).empty(); },
                                     PictureTime, width, height);
    ASSERT_EQ(WhatIsWrongWithScaledBands(shot, background), "") << Said();

    const std::optional<WindowBox> surface = Surface();
    EXPECT_EQ(surface.has_value(), c.ownWindow) << "a window of their own for the frames";
    if (surface) {
        const int side = 200 * c.scale;
        EXPECT_GT(CountDrawings(x_.Connection(), surface->id, 0, 0, side, side, 1s), 10) << "frames put into it";
    }

    // Stopped, covered by another window and uncovered: the last frame comes
    // back as it was (not drawn again, the cover's white would stay).
    Key("Escape");
    // Stopped once two pictures a moment apart are the same.
    Shot stopped = Window(width, height);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Shot now = Window(width, height);
            const bool still = now == stopped;
            stopped = now;
            return still;
        },
        PictureTime, 50ms))
        << "the animation did not stop";
    const WindowBox where = RootPosition(x_.Connection(), window_);
    const unsigned long cover = CreatePlainWindow(x_.Connection(), width, height);
    MoveWindow(x_.Connection(), cover, where.area.left, where.area.top);
    DestroyWindow(x_.Connection(), cover);
    const Shot uncovered = WaitForPicture([&](const Shot& now) { return now == stopped; }, PictureTime, width, height);
    EXPECT_TRUE(uncovered == stopped) << "the picture after the cover went: " << WhatIsWrongWithScaledBands(uncovered, background);
    ExpectAlive();
    EXPECT_EQ(Said(), "") << "nothing to say, not even of a refused segment";
}

INSTANTIATE_TEST_SUITE_P(
    Transports, SmoothPicture,
    ::testing::Values(SurfaceCase{"SharedMemory", {}, {}, 1, true},
                      SurfaceCase{"SharedMemoryAtScaleTwo", {}, {"QT_SCALE_FACTOR=2"}, 2, true},
                      SurfaceCase{"WithoutSharedMemory", {"-extension", "MIT-SHM"}, {}, 1, false},
                      SurfaceCase{"OnTheDisplayTheOptionNames", {}, {}, 1, true, DisplayNamed::ByOption},
                      SurfaceCase{"OverTcp", {"-listen", "tcp"}, {}, 1, false, DisplayNamed::OverTcp},
                      SurfaceCase{"ThirtyBitScreen", {}, {}, 1, true, DisplayNamed::ByEnvironment, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// At a fractional scale factor a picture pixel cannot be a whole block of
// device pixels: the frames do not go to a window of their own, and the
// toolkit paints the picture, each picture pixel one or two device pixels
// wide and high.
TEST_F(Viewer, SmoothPictureAtAFractionalScaleIsPaintedByTheToolkit)
{
    Start(std::vector<std::string>{"env", "QT_SCALE_FACTOR=1.5", ORLUME_PATH});
    constexpr double Scale = 1.5;
    // The toolkit rounds the window's size in device pixels its own way.
    const WindowBox box = RootPosition(x_.Connection(), window_);
    const int width = box.area.width;
    const int height = box.area.height;
    ASSERT_NEAR(width, ClientWidth * Scale, 1);
    const std::uint32_t background = Window(width, height).At(10, 10);
    Key("space");
    const int side = static_cast<int>(200 * Scale);
    // Picture pixel i covers device pixel ceil(1.5 i) whichever way the
    // toolkit rounds; every device pixel shows the picture pixel below it or
    // the one before, each way.
    const auto device = [](int i) { return static_cast<int>(std::ceil(i * Scale)); };
    const auto wrong = [&](const Shot& shot) -> std::string {
        Shot picture{200, 200, std::vector<std::uint32_t>(200 * 200)};
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 200; ++px) picture.pixels[py * 200 + px] = shot.At(device(px), device(py));
        // The image area: 320 x 240 in the form's own units.
        for (int y = 0; y < static_cast<int>(240 * Scale); ++y)
            for (int x = 0; x < static_cast<int>(320 * Scale); ++x) {
                const std::uint32_t p = shot.At(x, y);
                const std::string where = std::to_string(x) + "," + std::to_string(y);
                if (x >= side || y >= side) {
                    if (p != background) return "not the background at " + where;
                    continue;
                }
                const int px = static_cast<int>(x / Scale);
                const int py = static_cast<int>(y / Scale);
                bool matches = false;
                for (const int sx : {px, std::min(px + 1, 199)})
                    for (const int sy : {py, std::min(py + 1, 199)}) matches = matches || p == picture.At(sx, sy);
                if (!matches) return "not a picture pixel near " + where;
            }
        return WhatIsWrongWithFrame(picture, TFrameKind::Smooth, {1, 0, 0});
    };
    const Shot shot = WaitForPicture([&](const Shot& now) { return wrong(now).empty(); }, PictureTime, width, height);
    EXPECT_EQ(wrong(shot), "") << Said();
    for (const WindowBox& child : ChildWindows(x_.Connection(), window_))
        EXPECT_FALSE(child.area.width == side && child.area.height == side) << "a window of its own for the frames";
    ExpectAlive();
}

// Under a compositing manager the form is drawn off the screen, and the
// manager puts it on: what the user sees is the screen, read there.
TEST_F(Viewer, SmoothPictureShowsAndMovesOnTheScreenUnderACompositingManager)
{
    const ChildProcess compositor({"xcompmgr"}, -1, x_.RuntimeDir() + "/compositor.stderr");
    WaitUntil([&] { return ScreenIsComposited(x_.Connection()) || !compositor.Running(); }, PictureTime);
    ASSERT_TRUE(ScreenIsComposited(x_.Connection())) << "xcompmgr holds the screen";
    Start(ORLUME_PATH);
    Key("space");
    const WindowBox where = RootPosition(x_.Connection(), window_);
    // A right picture on the screen, other than the one given.
    const auto onScreen = [&](const Shot& from) {
        return WaitForShot(ScreenRoot(x_.Connection()), where.area.left, where.area.top, 200, 200,
                           [&](const Shot& shot) { return WhatIsWrongWithPicture(shot, TFrameKind::Smooth).empty() && shot != from; }, PictureTime);
    };
    const std::optional<Shot> first = onScreen({});
    ASSERT_TRUE(first.has_value()) << "the picture on the screen" << Said();
    EXPECT_TRUE(onScreen(*first).has_value()) << "the picture moves on the screen";
    EXPECT_TRUE(compositor.Running());
    ExpectAlive();
}

} // namespace
