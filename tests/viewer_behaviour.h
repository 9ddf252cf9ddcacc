/*
 * Runs a viewer's real animation inside the test process and checks how START, Escape, other keys,
 * close requests and failures act on it. Animate() returns only when the animation has ended, so
 * the tests act from the callback they hand it, which gets the number of the pass, and each
 * callback ends the loop itself by Escape, a close request or a forced failure. What happened is
 * judged from the blob set, the stop flag, the picture on the window and the count of live
 * bitmaps. The set and the flag are the viewer's own static state, shared by successive runs, so
 * tests copy the set when they need to compare it later.
 */
#pragma once

#include "form_fixture.h"
#include "platform/testing/LiveBitmaps.h"
#include "platform/testing/ReplayRandomize.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

// The behaviours both viewers' windows share, tested once over a small
// description of each viewer; each viewer's form test instantiates the suite
// with its own:
//
//   struct Viewer {
//       using Form = TForm1;                    // the main form's class
//       static constexpr Form** MainForm = &Form1;
//       static constexpr bool* Stop = &StopRequested;
//       static auto& Blobs();                   // the blob set, compared by ==
//       static bool MovingRightAndDown();       // every blob of the set is
//       static void Break();                    // makes the next frame fail
//       static constexpr const char* FailureWords = "...";  // in its report
//   };
template <typename Viewer>
class ViewerBehaviour : public ViewerFixture<typename Viewer::Form, Viewer::MainForm, Viewer::Stop> {
protected:
    using Blobs = std::remove_reference_t<decltype(Viewer::Blobs())>;

    // Counts the steps the viewer's blobs take.
    struct BlobSteps : StepCounter<Blobs> {
        // Bound to the viewer's one set. Watch() looks at it and returns the count so far; Steps()
        // gives that count without looking again.
        BlobSteps() : StepCounter<Blobs>(Viewer::Blobs()) {}
    };

    bool Stopped() const { return *Viewer::Stop; }
};

// The test bodies below are members of templates with a dependent base, so inherited names need
// this-> or TestFixture:: to be found.
TYPED_TEST_SUITE_P(ViewerBehaviour);

// Where both viewers show their frames.
inline const QRect ImageArea{0, 0, 320, 240};

TYPED_TEST_P(ViewerBehaviour, EscapeStopsAfterTheFrameShownWhicheverControlHasTheFocus)
{
    for (const bool focusOnStart : {true, false}) {
        SCOPED_TRACE(focusOnStart ? "focus on START" : "focus on nothing");
        typename TestFixture::Blobs atEscape{};
        QImage shownAtEscape;
        this->Animate([&](int pass) {
            if (pass != 5) return;
            // Done before the picture is taken, since losing the focus may change how START is
            // drawn and the comparison after the loop would then fail.
            if (!focusOnStart) this->Start()->clearFocus();
            atEscape = TypeParam::Blobs();
            shownAtEscape = this->Screen();
            // The set and the picture are copied just before the key. Both must still be the same
            // once Animate() has returned, so neither a step nor a frame may follow.
            this->PressEscape();
        });
        EXPECT_TRUE(this->Stopped());
        EXPECT_EQ(TypeParam::Blobs(), atEscape) << "no step after Escape";
        EXPECT_EQ(this->Screen(), shownAtEscape) << "no frame after Escape";
        EXPECT_EQ(LiveBitmaps(), 0) << "the frame bitmap is freed";
        // The second round cleared the focus; START gets it back.
        this->Start()->setFocus();
    }
}

TYPED_TEST_P(ViewerBehaviour, EscapeWhileIdleIsClearedByTheNextStart)
{
    this->PressEscape();
    EXPECT_TRUE(this->Stopped());
    typename TestFixture::BlobSteps steps;
    this->Animate([&](int) {
        if (steps.Watch() == 3) this->PressEscape();
    });
    // Fewer than three steps would mean that the stop flag from the idle Escape was still set when
    // the loop began.
    EXPECT_EQ(steps.Steps(), 3);
}

TYPED_TEST_P(ViewerBehaviour, EachStartSeedsAnUnrelatedSetMovingRightAndDown)
{
    std::vector<typename TestFixture::Blobs> seeded;
    for (int run = 0; run < 2; ++run) {
        this->Animate([&](int pass) {
            // Pass 0 is the callback's first look at the new set; later steps change it.
            if (pass == 0) {
                seeded.push_back(TypeParam::Blobs());
                EXPECT_TRUE(TypeParam::MovingRightAndDown());
            }
            if (pass == 3) this->PressEscape();
        });
    }
    // Must be an ASSERT, as the next line reads both elements.
    ASSERT_EQ(seeded.size(), 2u);
    EXPECT_NE(seeded[0], seeded[1]);
}

TYPED_TEST_P(ViewerBehaviour, StartWhileRunningReseedsTheRunningLoopWithoutNesting)
{
    int maxBitmaps = 0;
    int reseeds = 0;
    this->Animate([&](int pass) {
        // A press that began a second loop inside the first would give that loop a frame bitmap of
        // its own, and the highest count would be 2 instead of 1.
        maxBitmaps = std::max(maxBitmaps, LiveBitmaps());
        if (pass == 3 || pass == 6) {
            for (int press = 0; press < 50; ++press) this->ClickStart();
            EXPECT_TRUE(TypeParam::MovingRightAndDown()) << "the last press reseeded";
            EXPECT_FALSE(this->Stopped());
            ++reseeds;
        }
        if (pass == 8) this->PressEscape();
    });
    EXPECT_EQ(reseeds, 2) << "the loop went on after each storm of presses; one Escape ended it";
    EXPECT_EQ(maxBitmaps, 1);
    EXPECT_EQ(LiveBitmaps(), 0);
}

TYPED_TEST_P(ViewerBehaviour, OtherKeysWhileRunningChangeNothingAndEscapeStillStops)
{
    typename TestFixture::Blobs beforeKeys{};
    typename TestFixture::BlobSteps steps;
    this->Animate([&](int pass) {
        steps.Watch();
        if (pass == 2) {
            // The copy, the keys and the comparison share one pass, with no step between them, so
            // any difference would come from the keys.
            beforeKeys = TypeParam::Blobs();
            for (const Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Enter, Qt::Key_F1, Qt::Key_Left})
                PressKey(this->Window(), key);
            EXPECT_FALSE(this->Stopped());
            EXPECT_EQ(TypeParam::Blobs(), beforeKeys) << "no reseeding either";
        }
        if (steps.Steps() == 4) this->PressEscape();
    });
    EXPECT_EQ(steps.Steps(), 4) << "the animation went on after the keys";
    EXPECT_TRUE(this->Stopped()) << "and Escape stopped it";
}

TYPED_TEST_P(ViewerBehaviour, EscapeThenStartInOneMessagePassGoesOnWithAFreshSet)
{
    typename TestFixture::Blobs beforePress{};
    typename TestFixture::BlobSteps stepsAfter;
    this->Animate([&](int pass) {
        if (pass == 3) {
            beforePress = TypeParam::Blobs();
            // No pass lies between the two, so START has to clear the stop flag before the loop
            // gets to read it; otherwise the animation would end here.
            this->PressEscape();
            this->ClickStart();
            EXPECT_NE(TypeParam::Blobs(), beforePress) << "START seeded a fresh set";
        }
        // Watch() is not called before pass 3, so the three steps are counted from the restart on.
        if (pass >= 3 && stepsAfter.Watch() == 3) this->PressEscape();
    });
    EXPECT_EQ(stepsAfter.Steps(), 3) << "the animation went on with the fresh set";
}

TYPED_TEST_P(ViewerBehaviour, SpaceOnTheFocusedStartStarts)
{
    // The key press is sent directly and not through Animate(), so a probe watches the loop.
    // Escape comes at pass 3, the fourth counting from 0, hence at least 4 passes.
    LoopProbe loop([&](int pass) {
        if (pass == 3) this->PressEscape();
    });
    QTest::keyClick(this->Start(), Qt::Key_Space);
    EXPECT_TRUE(this->Stopped());
    EXPECT_GE(loop.Passes(), 4) << "the animation ran inside the press";
}

TYPED_TEST_P(ViewerBehaviour, CloseRequestWhileRunningEndsTheAnimationAndTheProgram)
{
    typename TestFixture::Blobs atClose{};
    this->Animate([&](int pass) {
        if (pass != 3) return;
        atClose = TypeParam::Blobs();
        (*TypeParam::MainForm)->Close();
    });
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(TypeParam::Blobs(), atClose) << "no frame after the close request";
    EXPECT_EQ(LiveBitmaps(), 0);
    Application.Run();  // returns at once: the program ends, and frees the forms
}

TYPED_TEST_P(ViewerBehaviour, CloseRequestWhileIdleEndsTheProgramAtOnce)
{
    // Queued first because Run() blocks; the request is delivered once Run() handles events.
    // Should it not end the program, the test would hang here.
    QTimer::singleShot(0, [] { (*TypeParam::MainForm)->Close(); });
    Application.Run();
    EXPECT_TRUE(Application.Terminated());
}

TYPED_TEST_P(ViewerBehaviour, AFailureInsideTheLoopIsReportedAndStartAnimatesAgain)
{
    testing::internal::CaptureStderr();
    // This callback never presses Escape: the failure alone has to end the loop, or Animate()
    // would not return.
    this->Animate([&](int pass) {
        if (pass == 2) TypeParam::Break();
    });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(TypeParam::FailureWords), std::string::npos) << said;
    EXPECT_FALSE(TakeMessageBox().isEmpty()) << "the failure is shown over the window";
    EXPECT_EQ(LiveBitmaps(), 0) << "the frame bitmap is freed";

    // A second run shows that the failure left nothing behind that keeps START from working.
    typename TestFixture::BlobSteps steps;
    this->Animate([&](int) {
        if (steps.Watch() == 3) this->PressEscape();
    });
    EXPECT_EQ(steps.Steps(), 3) << "START runs a new animation";
}

TYPED_TEST_P(ViewerBehaviour, ASeedSetByATestReplaysTheSameFrames)
{
    const auto record = [&] {
        std::vector<QImage> frames;
        // Made afresh for each recording and kept until it ends, so both runs seed their blobs
        // from the same start.
        const TReplayRandomize replay(77);
        typename TestFixture::BlobSteps steps;
        this->Animate([&](int) {
            // The image area, each time the blobs have stepped: the controls beside it may change their look.
            const int before = steps.Steps();
            // A pass without a step adds no picture, so the number of passes, which may differ
            // between runs, does not matter.
            if (steps.Watch() != before) frames.push_back(this->Screen().copy(ImageArea));
            if (steps.Steps() == 4) this->PressEscape();
        });
        return frames;
    };
    const auto first = record();
    ASSERT_GE(first.size(), 4u);
    EXPECT_NE(first.front(), first.back()) << "the frames move";
    // Compares the number of pictures as well as their pixels.
    EXPECT_EQ(record(), first);
}

TYPED_TEST_P(ViewerBehaviour, AHundredQuickStartsGiveAHundredDifferentSets)
{
    std::vector<typename TestFixture::Blobs> sets;
    this->Animate([&](int pass) {
        // All hundred presses fall within one pass, so a seed taken from a coarse clock would
        // repeat.
        if (pass == 1)
            for (int press = 0; press < 100; ++press) {
                this->ClickStart();
                // A set is kept only if no equal one is there yet, so a final size of 100 means no
                // repeat. The search is linear, at most 4950 comparisons in all (0 + 1 + ... +
                // 99).
                if (std::find(sets.begin(), sets.end(), TypeParam::Blobs()) == sets.end()) sets.push_back(TypeParam::Blobs());
            }
        if (pass == 2) this->PressEscape();
    });
    EXPECT_EQ(sets.size(), 100u);
}

// A new test must be added to this list too: googletest refuses to run when the names here and the
// tests defined above do not match.
REGISTER_TYPED_TEST_SUITE_P(ViewerBehaviour, EscapeStopsAfterTheFrameShownWhicheverControlHasTheFocus,
                            EscapeWhileIdleIsClearedByTheNextStart, EachStartSeedsAnUnrelatedSetMovingRightAndDown,
                            StartWhileRunningReseedsTheRunningLoopWithoutNesting,
                            OtherKeysWhileRunningChangeNothingAndEscapeStillStops,
                            EscapeThenStartInOneMessagePassGoesOnWithAFreshSet, SpaceOnTheFocusedStartStarts,
                            CloseRequestWhileRunningEndsTheAnimationAndTheProgram, CloseRequestWhileIdleEndsTheProgramAtOnce,
                            AFailureInsideTheLoopIsReportedAndStartAnimatesAgain, ASeedSetByATestReplaysTheSameFrames,
                            AHundredQuickStartsGiveAHundredDifferentSets);
