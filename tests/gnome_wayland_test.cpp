// GNOME on Wayland: the viewers in the real GNOME Shell, headless, as the
// compositor of one virtual monitor, driven by mutter's remote desktop
// devices and read back by the shell's screenshot service.
#include "gnome_wayland_session.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The wallpaper's one colour, as the session sets it.
constexpr std::uint32_t Wallpaper = 0x204A87;
// START, in the form's client area.
constexpr int StartX = 363;
constexpr int StartY = 20;

// Where the viewer's form shows on the screen: the one place below the top
// bar where the wallpaper does not show, once it is whole.
std::optional<Area> FormOn(const Shot& screen)
{
    int left = screen.width, top = screen.height, right = -1, bottom = -1;
    for (int y = GnomeWaylandSession::TopBarHeight; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.At(x, y) != Wallpaper) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right - left + 1 != ClientWidth || bottom - top + 1 != ClientHeight) return std::nullopt;
    return Area{left, top, ClientWidth, ClientHeight};
}

// The window's caption as the shell has it, where the window has the focus.
std::string FocusedTitle(const GnomeWaylandSession& gnome)
{
    for (const GnomeWaylandSession::TWindow& window : gnome.Windows())
        if (window.focused) return window.title;
    return "no window has the focus";
}

class GnomeOnWayland : public ::testing::TestWithParam<TViewerUnderTest> {};

// The viewer's own window as an ordinary client of the shell: it opens with
// the focus, captioned "Metaballs", its picture empty; a click on START
// starts the frames, and Escape freezes them, the last frame staying whole.
// Qt's Wayland platform finds nothing in the shell to warn of.
TEST_P(GnomeOnWayland, WindowStartsOnAClickAndEscapeFreezesIt)
{
    const TViewerUnderTest& viewer = GetParam();
    const GnomeWaylandSession gnome;
    const std::string said = gnome.RuntimeDir() + "/viewer.stderr";
    std::vector<std::string> command = gnome.Environment();
    command.insert(command.end(), {"QT_QPA_PLATFORM=wayland", viewer.path});
    const ChildProcess program(command, -1, said);
    const auto alive = [&] { return program.Running() ? std::string() : "; the program ended, saying:\n" + FileText(said); };

    ASSERT_TRUE(WaitUntil([&] { return FocusedTitle(gnome) == "Metaballs" || !program.Running(); }, PictureTime) && program.Running())
        << FocusedTitle(gnome) << alive();
    std::optional<Area> form;
    ASSERT_TRUE(WaitUntil([&] { return (form = FormOn(gnome.Grab())) || !program.Running(); }, PictureTime) && form) << alive();
    const auto window = [&] { return Crop(gnome.Grab(), form->left, form->top, form->width, form->height); };
    const Shot idle = window();
    const std::uint32_t background = idle.At(DesignImageWidth - 1, DesignImageHeight - 1);
    for (int y = 0; y < DesignImageHeight; ++y)
        for (int x = 0; x < DesignImageWidth; ++x) ASSERT_EQ(idle.At(x, y), background) << "empty before START, at " << x << "," << y;

    ASSERT_TRUE(gnome.MoveTo(form->left + StartX, form->top + StartY) && gnome.Click()) << "the shell takes the click";
    Shot first;
    EXPECT_TRUE(WaitUntil([&] { return WhatIsWrongWithPicture(first = window(), viewer.kind).empty(); }, PictureTime))
        << WhatIsWrongWithPicture(first, viewer.kind) << alive();
    EXPECT_TRUE(WaitUntil([&] { return !SameImageArea(window(), first); }, PictureTime)) << "the picture moves" << alive();

    ASSERT_TRUE(gnome.Key("Escape")) << "the shell takes the key";
    // A frame under way may still show; then the picture rests.
    Pause(viewer.Fast() ? 400ms : 200ms);
    const Shot stopped = window();
    Pause(viewer.Fast() ? 500ms : 250ms);
    EXPECT_TRUE(SameImageArea(window(), stopped)) << "the picture is frozen" << alive();
    EXPECT_EQ(WhatIsWrongWithPicture(stopped, viewer.kind), "") << "the last frame stays";
    EXPECT_EQ(FocusedTitle(gnome), "Metaballs");
    EXPECT_TRUE(program.Running()) << alive();
    EXPECT_EQ(FileText(said), "") << "the program says nothing";
}

INSTANTIATE_TEST_SUITE_P(EachViewer, GnomeOnWayland, ::testing::ValuesIn(Viewers), [](const auto& info) { return std::string(info.param.name); });

} // namespace
