// The windows of both viewers end to end: the picture, the keyboard and
// the mouse, the window manager's requests, and the ways a session ends them.
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace {

class EachViewer : public Viewer, public ::testing::WithParamInterface<TViewerUnderTest> {
protected:
    using Viewer::Start;
    void Start() { Viewer::Start(GetParam().path); }
    // A frame takes 100 ms in the fast viewer; waits cover a few of them.
    std::chrono::milliseconds Frames(int count) const { return GetParam().Fast() ? count * 120ms : count * 50ms; }

    std::string WhatIsWrong(const Shot& shot) const
    {
        return WhatIsWrongWithPicture(shot, GetParam().kind);
    }
    // Waits for the animation's picture in the image area, and checks it.
    Shot ExpectAnimationPicture(std::chrono::milliseconds deadline = PictureTime, int width = ClientWidth, int height = ClientHeight)
    {
        const Shot shot = WaitForPicture([&](const Shot& now) { return WhatIsWrong(now).empty(); }, deadline, width, height);
        EXPECT_EQ(WhatIsWrong(shot), "") << "the animation's picture" << Said();
        return shot;
    }
    // Waits until the picture in the image area changes from what it was.
    void ExpectMoving(const Shot& from)
    {
        const Shot now = WaitForPicture([&](const Shot& shot) { return !SameImageArea(shot, from); }, PictureTime);
        EXPECT_FALSE(SameImageArea(now, from)) << "the picture moves";
    }
    void ExpectMoving() { ExpectMoving(Window()); }
    void ExpectFrozen() { Viewer::ExpectFrozen(Frames(3), Frames(4)); }
};

TEST_P(EachViewer, ShowsItsPictureAndEscapeFreezesIt)
{
    Start();
    const std::uint32_t background = Window().At(360, 200);
    const Shot idle = Window();
    for (int y = 0; y < 240; y += 4)
        for (int x = 0; x < 320; x += 4) ASSERT_EQ(idle.At(x, y), background) << "empty before START";

    Click(363, 20);
    const Shot first = ExpectAnimationPicture();
    if (!GetParam().Fast()) ExpectBackgroundAroundTheFrame(first, background);
    ExpectMoving(first);
    Key("Escape");
    ExpectFrozen();
    EXPECT_EQ(WhatIsWrong(Window()), "") << "the last frame stays";
}

TEST_F(Viewer, QuelletTakesARealClickOnTheBox)
{
    Start(QUELLET_PATH);
    Click(363, 20);
    // The mode of each frame is checked exactly by the offscreen form test;
    // here the real click must reach the box and frames go on in sharp
    // black and white.
    const Shot unchecked = WaitForPicture([](const Shot& now) { return WhatIsWrongWithPicture(now, TFrameKind::Fast).empty(); }, PictureTime);
    Click(340, 72);  // "Solid Color"
    const Shot checked = WaitForPicture(
        [&](const Shot& now) { return !SameRegion(unchecked, now, 326, 64, 16, 17) && WhatIsWrongWithPicture(now, TFrameKind::Fast).empty(); }, PictureTime);
    EXPECT_FALSE(SameRegion(unchecked, checked, 326, 64, 16, 17)) << "the box shows its check mark";
    EXPECT_EQ(WhatIsWrongWithPicture(checked, TFrameKind::Fast), "");
    Key("Escape");
    ExpectFrozen(400ms, 400ms);
}

TEST_P(EachViewer, RunsFromTheKeyboardAlone)
{
    Start();
    Key("space");  // START has the focus at start
    ExpectAnimationPicture();
    ExpectMoving();
    if (GetParam().Fast()) {
        const Shot before = Window();
        Key("Tab");
        Key("space");
        const Shot after = WaitForPicture([&](const Shot& now) { return !SameRegion(before, now, 326, 64, 16, 17); }, PictureTime);
        EXPECT_FALSE(SameRegion(before, after, 326, 64, 16, 17)) << "Space toggled \"Solid Color\"";
    }
    Key("Escape");  // from START, or from the check box
    ExpectFrozen();
}

TEST_P(EachViewer, OtherKeysWhileRunningChangeNothing)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    for (const char* key : {"a", "Return", "F1", "Left"}) {
        Key(key);
        ExpectMoving();
    }
    Key("Escape");
    ExpectFrozen();
}

TEST_P(EachViewer, AStormOfStartsKeepsOneLoopThatOneEscapeStops)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    Pause(Frames(3));
    [[maybe_unused]] const long rssBefore = program_->MemoryKiB("VmRSS");
    const long stackBefore = program_->MemoryKiB("VmStk");
    Click(363, 20, 100, 20);
    ExpectMoving();
    [[maybe_unused]] const long rssAfter = program_->MemoryKiB("VmRSS");
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory is held back to catch late uses, so
    // resident memory says nothing there; its leak check at exit does instead.
    EXPECT_LE(rssAfter - rssBefore, 2048) << "resident memory grew from " << rssBefore << " KiB to " << rssAfter;
#endif
    EXPECT_EQ(program_->MemoryKiB("VmStk"), stackBefore) << "the stack did not grow";
    Key("Escape");
    ExpectFrozen();
}

TEST_P(EachViewer, RestsWhileMinimisedAndGoesOnAtOnceWhenRestored)
{
    Start();
    Click(363, 20);
    const Shot before = ExpectAnimationPicture();
    Xdo("windowminimize --sync " + Id());
    // No frames for a window nobody sees: the program soon uses no processor.
    EXPECT_TRUE(program_->WaitUntilIdle(PictureTime)) << "it draws on while minimised";
    ExpectAlive();
    Xdo("windowmap --sync " + Id());
    Xdo("windowactivate --sync " + Id());
    const Shot restored = WaitForPicture([&](const Shot& now) { return !SameImageArea(now, before) && WhatIsWrong(now).empty(); }, PictureTime);
    EXPECT_FALSE(SameImageArea(restored, before)) << "the animation goes on once restored";
    EXPECT_EQ(WhatIsWrong(restored), "");
    Key("Escape");
    ExpectFrozen();
}

TEST_P(EachViewer, KeepsItsLayoutWhenResizedWhileAnimating)
{
    Start();
    Click(363, 20);
    const Shot before = ExpectAnimationPicture();
    Xdo("windowsize --sync " + Id() + " 700 500");
    const Shot resized = ExpectAnimationPicture(PictureTime, 700, 500);
    EXPECT_TRUE(SameRegion(before, resized, 326, 8, 75, 25)) << "START keeps its place";
    if (GetParam().Fast()) EXPECT_TRUE(SameRegion(before, resized, 326, 64, 60, 17)) << "the check box keeps its place";
    else ExpectBackgroundAroundTheFrame(resized, resized.At(360, 200));
    const std::uint32_t background = resized.At(600, 400);
    EXPECT_EQ(resized.At(330, 245), background) << "the new area shows the background";
    EXPECT_EQ(resized.At(10, 300), background);
    Key("Escape");
    Viewer::ExpectFrozen(Frames(3), Frames(4));
}

TEST_P(EachViewer, EndsWhenClosedWhileAnimatingAndLeavesNoSharedMemoryBehind)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    // The smooth picture goes to the server through shared memory; the fast one is stretched, which the toolkit paints.
    if (!GetParam().Fast()) {
        EXPECT_FALSE(SharedMemoryCreatedBy(program_->Pid()).empty());
    }
    CloseByWindowManager();
    EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
    // The server lets its attachments go once it sees the connection closed.
    EXPECT_TRUE(WaitUntil([&] { return SharedMemoryCreatedBy(program_->Pid()).empty(); }, EndingTime));
}

TEST_P(EachViewer, EndsWhenClosedWhileIdle)
{
    Start();
    CloseByWindowManager();
    EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
}

TEST_P(EachViewer, EndsWithAMessageWhenTheDisplayGoesAway)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    x_.KillServer();
    const std::optional<int> status = program_->WaitExit(EndingTime);
    ASSERT_TRUE(status.has_value()) << "the program hangs";
    EXPECT_NE(*status, 0);
    EXPECT_LT(*status, 128) << "it exits rather than dies by a signal" << Said();
    const auto lines = ErrorLines();
    EXPECT_FALSE(lines.empty()) << "no explanation";
    EXPECT_LE(lines.size(), 3u) << "a short explanation" << Said();
}

TEST_P(EachViewer, KeepsRunningThroughAHangupItInheritedAsIgnoredAndEndsOnTerm)
{
    // As nohup starts it: the shell ignores the hangup, and the viewer inherits that.
    Start(std::vector<std::string>{"sh", "-c", std::string("trap '' HUP; exec ") + GetParam().path});
    Click(363, 20);
    ExpectAnimationPicture();
    kill(program_->Pid(), SIGHUP);
    EXPECT_FALSE(program_->WaitExit(Frames(5) + 300ms).has_value()) << "the hangup ended it" << Said();
    ExpectMoving();
    kill(program_->Pid(), SIGTERM);
    EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
}

TEST_P(EachViewer, KeepsItsOwnNameWhenStartedThroughALinkOfAnother)
{
    // The launcher's StartupWMClass and the icon go by the program's own name.
    const std::string link = x_.RuntimeDir() + "/other-name";
    std::filesystem::create_symlink(GetParam().path, link);
    Start(link.c_str());
    const std::string windowClass = RunCommand("xprop -id " + Id() + " WM_CLASS");
    EXPECT_NE(windowClass.find(", \"" + std::string(GetParam().name) + "\""), std::string::npos) << windowClass;
}

TEST_P(EachViewer, PassesTheToolkitsStartupMessagesOnInTheUsersFormat)
{
    // Without a runtime folder the toolkit warns as it starts; the warning is
    // held back while it starts, then passed on like any other message.
    Start(std::vector<std::string>{"env", "-u", "XDG_RUNTIME_DIR", "QT_MESSAGE_PATTERN=patterned %{type}: %{message}",
                                   GetParam().path});
    ExpectAlive();
    const std::string said = Said();
    EXPECT_NE(said.find("patterned warning: QStandardPaths: XDG_RUNTIME_DIR not set"), std::string::npos) << said;
}

TEST_P(EachViewer, EndsCleanlyOnAHangup)
{
    Start();
    kill(program_->Pid(), SIGHUP);
    EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
}

TEST_P(EachViewer, EndsOnTermWhileAnotherClientGrabsTheServer)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    GrabServer(x_.Connection());
    // With the server answering no one else, the viewer soon waits on it.
    EXPECT_TRUE(program_->WaitUntilIdle(PictureTime));
    kill(program_->Pid(), SIGTERM);
    const std::optional<int> status = program_->WaitExit(EndingTime);
    UngrabServer(x_.Connection());
    EXPECT_EQ(status, 0) << Said();
}

TEST_P(EachViewer, EndsOnTermWhileItStartsOnAGrabbedServer)
{
    GrabServer(x_.Connection());
    // The viewer connects, and then waits on the server before it has a window.
    program_.emplace(std::vector<std::string>{GetParam().path}, -1, x_.RuntimeDir() + "/viewer.stderr");
    EXPECT_TRUE(program_->WaitUntilIdle(PictureTime));
    kill(program_->Pid(), SIGTERM);
    const std::optional<int> status = program_->WaitExit(EndingTime);
    UngrabServer(x_.Connection());
    EXPECT_EQ(status, 0) << Said();
}

TEST_P(EachViewer, EndsWithStatusZeroThroughAStormOfEndingSignals)
{
    // Signal after signal, until the program has ended: some reach it while it ends.
    constexpr int MostSignals = 20000;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        Start();
        Click(363, 20);
        ExpectAnimationPicture();
        for (int sent = 0; sent < MostSignals && program_->Running(); ++sent) {
            kill(program_->Pid(), signal);
            std::this_thread::sleep_for(100us);
        }
        EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
    }
}

INSTANTIATE_TEST_SUITE_P(Viewers, EachViewer,
                         ::testing::ValuesIn(Viewers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
