#include "blobs.h"
#include "field.h"
#include "form_fixture.h"
#include "platform/testing/LiveBitmaps.h"
#include "platform/testing/ReplayRandomize.h"

#include <QTest>

#include <set>
#include <vector>

namespace {

// Counts the steps the blobs take, watched at each message processing of the loop.
class StepCounter {
public:
    // Looks at the blobs now, counting a step when they moved since the last look; returns the count.
    int Watch()
    {
        if (looked_ && BlobSet != last_) ++steps_;
        last_ = BlobSet;
        looked_ = true;
        return steps_;
    }
    // The steps counted so far.
    int Steps() const { return steps_; }

private:
    std::array<TBlob, BlobCount> last_{};
    bool looked_ = false;
    int steps_ = 0;
};

class OrlumeForm : public ViewerFixture<TForm1, &Form1, &StopRequested> {
protected:
    static bool AllMovingRightAndDown()
    {
        return std::all_of(BlobSet.begin(), BlobSet.end(), [](const TBlob& b) { return b.VX > 0 && b.VY > 0; });
    }
};

TEST_F(OrlumeForm, FollowsItsDesign)
{
    EXPECT_EQ(static_cast<std::string>(Form1->Caption), "Metaballs");
    EXPECT_EQ(Window()->size(), QSize(406, 244));
    EXPECT_EQ(WidgetOf(Form1->Image1)->geometry(), QRect(0, 0, 320, 240));
    EXPECT_EQ(Start()->geometry(), QRect(326, 8, 75, 25));
    EXPECT_EQ(QApplication::focusWidget(), Start());
    EXPECT_TRUE(Form1->KeyPreview);
    EXPECT_TRUE(Form1->DoubleBuffered) << "FormCreate ran";
    EXPECT_EQ(Window()->font().pixelSize(), 11);

    Window()->resize(700, 500);
    EXPECT_EQ(Start()->geometry(), QRect(326, 8, 75, 25)) << "controls keep their places";
    EXPECT_EQ(WidgetOf(Form1->Image1)->geometry(), QRect(0, 0, 320, 240));
}

class OrlumeEscape : public OrlumeForm, public ::testing::WithParamInterface<bool> {};

TEST_P(OrlumeEscape, StopsAfterTheFrameShownWhicheverControlHasTheFocus)
{
    const bool focusOnStart = GetParam();
    std::array<TBlob, BlobCount> atEscape{};
    QImage shownAtEscape;
    Animate([&](int pass) {
        if (pass != 5) return;
        if (!focusOnStart) Start()->clearFocus();
        atEscape = BlobSet;
        shownAtEscape = Screen();
        PressEscape();
    });
    EXPECT_TRUE(StopRequested);
    EXPECT_EQ(BlobSet, atEscape) << "no step after Escape";
    EXPECT_EQ(Screen(), shownAtEscape) << "no frame after Escape";
    EXPECT_EQ(LiveBitmaps(), 0) << "the frame bitmap is freed";
}

INSTANTIATE_TEST_SUITE_P(Focus, OrlumeEscape, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OnStart" : "OnNothing"; });

TEST_F(OrlumeForm, EscapeWhileIdleIsClearedByTheNextStart)
{
    PressEscape();
    EXPECT_TRUE(StopRequested);
    StepCounter steps;
    Animate([&](int) {
        if (steps.Watch() == 3) PressEscape();
    });
    EXPECT_EQ(steps.Steps(), 3);
}

TEST_F(OrlumeForm, EachStartSeedsAnUnrelatedSetMovingRightAndDown)
{
    std::array<std::array<TBlob, BlobCount>, 2> seeded{};
    for (auto& set : seeded) {
        Animate([&](int pass) {
            if (pass == 0) set = BlobSet;
            if (pass == 3) PressEscape();
        });
    }
    for (const auto& set : seeded) {
        BlobSet = set;
        EXPECT_TRUE(AllMovingRightAndDown());
    }
    EXPECT_NE(seeded[0], seeded[1]);
}

TEST_F(OrlumeForm, StartWhileRunningReseedsTheRunningLoopWithoutNesting)
{
    int maxBitmaps = 0;
    int reseeds = 0;
    Animate([&](int pass) {
        maxBitmaps = std::max(maxBitmaps, LiveBitmaps());
        if (pass == 3 || pass == 6) {
            for (int press = 0; press < 50; ++press) ClickStart();
            EXPECT_TRUE(AllMovingRightAndDown()) << "the last press reseeded";
            EXPECT_FALSE(StopRequested);
            ++reseeds;
        }
        if (pass == 8) PressEscape();
    });
    EXPECT_EQ(reseeds, 2) << "the loop went on after each storm of presses; one Escape ended it";
    EXPECT_EQ(maxBitmaps, 1);
    EXPECT_EQ(LiveBitmaps(), 0);
}

TEST_F(OrlumeForm, OtherKeysWhileRunningChangeNothingAndEscapeStillStops)
{
    std::array<TBlob, BlobCount> beforeKeys{};
    StepCounter steps;
    Animate([&](int pass) {
        steps.Watch();
        if (pass == 2) {
            beforeKeys = BlobSet;
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_A, Qt::Key_Return, Qt::Key_Enter, Qt::Key_F1, Qt::Key_Left})
                PressKey(Window(), key);
            EXPECT_FALSE(StopRequested);
            EXPECT_EQ(BlobSet, beforeKeys) << "no reseeding either";
        }
        if (steps.Steps() == 6) PressEscape();
    });
    EXPECT_EQ(steps.Steps(), 6) << "the animation went on after the keys";
    EXPECT_TRUE(StopRequested) << "and Escape stopped it";
}

TEST_F(OrlumeForm, EscapeThenStartInOneMessagePassGoesOnWithAFreshSet)
{
    std::array<TBlob, BlobCount> beforePress{};
    StepCounter stepsAfter;
    Animate([&](int pass) {
        if (pass == 3) {
            beforePress = BlobSet;
            PressEscape();
            ClickStart();
            EXPECT_NE(BlobSet, beforePress) << "START seeded a fresh set";
        }
        if (pass >= 3 && stepsAfter.Watch() == 3) PressEscape();
    });
    EXPECT_EQ(stepsAfter.Steps(), 3) << "the animation went on with the fresh set";
}

TEST_F(OrlumeForm, FrameSitsAtTheTopLeftWithTheBackgroundAroundIt)
{
    std::array<TBlob, BlobCount> lastDrawn{};
    Animate([&](int pass) {
        if (pass == 2) lastDrawn = BlobSet;
        if (pass == 3) PressEscape();
    });
    const QImage screen = Screen();
    BlobSet = lastDrawn;
    for (int y = 0; y < FieldSize; ++y)
        for (int x = 0; x < FieldSize; ++x)
            ASSERT_EQ(screen.pixel(x, y) & 0xFFFFFFu, ShadeAt(x, y) * GreyStep) << x << "," << y;
    const QRgb background = QApplication::palette().color(QPalette::Button).rgb();
    for (const QPoint p : {QPoint(200, 0), QPoint(319, 199), QPoint(0, 200), QPoint(319, 239), QPoint(250, 120)})
        EXPECT_EQ(screen.pixel(p), background) << p.x() << "," << p.y();
}

TEST_F(OrlumeForm, SpaceOnTheFocusedStartStarts)
{
    LoopProbe loop([&](int pass) {
        if (pass == 3) PressEscape();
    });
    QTest::keyClick(Start(), Qt::Key_Space);
    EXPECT_TRUE(StopRequested);
    EXPECT_GE(loop.Passes(), 4) << "the animation ran inside the press";
}

TEST_F(OrlumeForm, CloseRequestWhileRunningEndsTheAnimationAndTheProgram)
{
    std::array<TBlob, BlobCount> atClose{};
    Animate([&](int pass) {
        if (pass != 3) return;
        atClose = BlobSet;
        Form1->Close();
    });
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(BlobSet, atClose) << "no frame after the close request";
    EXPECT_EQ(LiveBitmaps(), 0);
    Application.Run();  // returns at once: the program ends
}

TEST_F(OrlumeForm, CloseRequestWhileIdleEndsTheProgramAtOnce)
{
    QTimer::singleShot(0, [] { Form1->Close(); });
    Application.Run();
    EXPECT_TRUE(Application.Terminated());
}

} // namespace

namespace {

TEST_F(OrlumeForm, StartFramesEscapeStartCloseLeavesNothingBehind)
{
    Animate([&](int pass) {
        if (pass == 5) PressEscape();
    });
    Animate([&](int pass) {
        if (pass == 5) Form1->Close();
    });
    EXPECT_EQ(LiveBitmaps(), 0);
    Application.Run();  // ends at once and frees the forms; the leak check runs at exit
}

TEST_F(OrlumeForm, AFailureInsideTheLoopIsReportedAndStartAnimatesAgain)
{
    testing::internal::CaptureStderr();
    Animate([&](int pass) {
        if (pass == 2) BlobSet[0].R = MaxRadius + 1;  // a radius the render refuses
    });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("radius"), std::string::npos) << said;
    EXPECT_FALSE(TakeMessageBox().isEmpty()) << "the failure is shown over the window";
    EXPECT_EQ(LiveBitmaps(), 0) << "the frame bitmap is freed";

    StepCounter steps;
    Animate([&](int) {
        if (steps.Watch() == 3) PressEscape();
    });
    EXPECT_EQ(steps.Steps(), 3) << "START runs a new animation";
}

TEST_F(OrlumeForm, ASeedSetByATestReplaysTheSameFrames)
{
    auto record = [&] {
        std::vector<QImage> frames;
        const TReplayRandomize replay(77);
        Animate([&](int pass) {
            if (pass > 0) frames.push_back(Screen().copy(0, 0, FieldSize, FieldSize));
            if (pass == 8) PressEscape();
        });
        return frames;
    };
    const auto first = record();
    ASSERT_EQ(first.size(), 8u);
    EXPECT_NE(first[0], first[1]) << "the frames move";
    EXPECT_EQ(record(), first);
}

TEST_F(OrlumeForm, AHundredQuickStartsGiveAHundredDifferentSets)
{
    std::set<std::vector<int>> sets;
    Animate([&](int pass) {
        if (pass == 1) {
            for (int press = 0; press < 100; ++press) {
                ClickStart();
                std::vector<int> values;
                for (const TBlob& b : BlobSet) values.insert(values.end(), {b.X, b.Y, b.VX, b.VY, b.R});
                sets.insert(values);
            }
        }
        if (pass == 2) PressEscape();
    });
    EXPECT_EQ(sets.size(), 100u);
}

} // namespace
